/*
 * Loads the handshake keys from the profile and runs both sides of the token exchange. The gate's
 * token goes through gate decoding and Blowfish deciphering with password one. It then takes the
 * double MD5 in the ANSI code page, Blowfish enciphering with password two, and gate encoding.
 * EncodeTokenChallenge and IsTokenAnswerCorrect redo those steps from the gate's side.
 */
#include "core/gate/handshake.hpp"

#include <openssl/evp.h>

#include <array>
#include <exception>

#include "core/common/error.hpp"
#include "core/config/blowfish.hpp"
#include "core/gate/text_codec.hpp"
#include "core/profile/profile.hpp"
#include "core/text/encoding.hpp"

namespace launcher::gate {

namespace {

// MD5 gives 16 bytes, so the result is 32 upper-case hex characters; TokenDigest hashes those 32
// ASCII characters again.
std::string Md5UpperHex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1)
        throw CipherError("MD5 failed");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace

HandshakeKeys LoadHandshakeKeys(const profile::Profile& profile) {
    const std::string key_text_password = profile.Require("blowfish", "key_text_password");
    const auto password = [&](std::string_view key) {
        // Each handshake password is stored enciphered and is deciphered with the key-text
        // password before use.
        return config::DecryptString(profile.Require("gate", key), key_text_password);
    };
    return HandshakeKeys{LoadGateAlphabet(profile), password("handshake_password_1"),
                         password("handshake_password_2"), profile.AnsiCodepage()};
}

std::string TokenDigest(std::string_view token_utf8, std::string_view codepage) {
    return Md5UpperHex(Md5UpperHex(text::Utf8ToAnsi(token_utf8, codepage)));
}

std::string AnswerTokenChallenge(const HandshakeKeys& keys, std::string_view token_body) {
    const std::string token =
        config::DecryptString(GateDecodeText(keys.alphabet, token_body), keys.password_one);
    const std::string answer =
        config::EncryptString(TokenDigest(token, keys.codepage), keys.password_two);
    return GateEncodeText(keys.alphabet, answer);
}

std::string EncodeTokenChallenge(const HandshakeKeys& keys, std::string_view token_utf8) {
    return GateEncodeText(keys.alphabet, config::EncryptString(token_utf8, keys.password_one));
}

bool IsTokenAnswerCorrect(const HandshakeKeys& keys, std::string_view token_utf8,
                          std::string_view answer_payload) {
    try {
        const std::string answer =
            config::DecryptString(GateDecodeText(keys.alphabet, answer_payload), keys.password_two);
        // A FormatError from decoding or deciphering counts as a wrong answer instead of reaching
        // the caller.
        return answer == TokenDigest(token_utf8, keys.codepage);
    } catch (const FormatError&) {
        return false;
    }
}

}  // namespace launcher::gate
