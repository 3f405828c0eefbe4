/*
 * Computes an HMAC-SHA1 with OpenSSL's one-shot HMAC call and renders the digest as lower-case
 * hex, two digits per byte.
 */
#include "core/account/hmac_sha1.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdio>

#include "core/common/error.hpp"

namespace launcher::account {

std::string HmacSha1Hex(std::string_view key, std::string_view message) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(message.data());
    // A null return from HMAC means failure and becomes a CipherError; the key length is narrowed
    // to int because the call takes an int.
    if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), data, message.size(),
             digest.data(), &length) == nullptr) {
        throw CipherError("HMAC-SHA1 failed");
    }
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        std::array<char, 3> pair{};
        // Each byte prints as two digits plus a terminating NUL, so the buffer holds three chars
        // and only two are appended.
        std::snprintf(pair.data(), pair.size(), "%02x", digest[i]);
        hex.append(pair.data(), 2);
    }
    return hex;
}

}  // namespace launcher::account
