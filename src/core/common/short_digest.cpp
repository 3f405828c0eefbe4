// The direct digest functions, not EVP: a launcher names its instance lock before its window is
// up, and the first EVP call starts the crypto library's provider machinery (milliseconds).
#define OPENSSL_SUPPRESS_DEPRECATED
#include "core/common/short_digest.hpp"

#include <openssl/sha.h>

namespace launcher {

std::string ShortDigest(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, text.data(), text.size());
    SHA256_Final(digest, &context);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

}  // namespace launcher
