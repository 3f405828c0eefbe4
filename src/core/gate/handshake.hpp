#pragma once
// The token handshake of the login gate. The gate sends a random token, Blowfish-enciphered
// with handshake password one, Base64 and then gate-encoded; the launcher answers with the
// double MD5 of the token, enciphered with handshake password two and gate-encoded. Both sides
// are here: the launcher's answer, and the gate's challenge and check (used by the local gate
// server and the tests).

#include <string>
#include <string_view>

#include "core/gate/alphabet.hpp"

namespace launcher::profile {
class Profile;
}

namespace launcher::gate {

struct HandshakeKeys {
    GateAlphabet alphabet;
    std::string password_one;  // deciphers the gate's token
    std::string password_two;  // enciphers the launcher's answer
    std::string codepage;      // the ANSI code page the token is hashed in
};

// "[gate] alphabet", and "[gate] handshake_password_1" / "_2", which the profile keeps
// enciphered with "[blowfish] key_text_password". Throws SettingError when one is missing,
// FormatError when an enciphered password is not Base64.
HandshakeKeys LoadHandshakeKeys(const profile::Profile& profile);

// Upper-case hex MD5 of the upper-case hex MD5 of the token's ANSI bytes.
std::string TokenDigest(std::string_view token_utf8, std::string_view codepage);

// The payload that answers the body of the gate's token frame (the text between '#' and '!').
// Throws FormatError or CipherError when the body cannot be deciphered.
std::string AnswerTokenChallenge(const HandshakeKeys& keys, std::string_view token_body);

// The gate's side: the body of the token frame for `token_utf8`.
std::string EncodeTokenChallenge(const HandshakeKeys& keys, std::string_view token_utf8);
// The gate's side: whether the payload of the launcher's answer frame (without the sequence
// digit) answers `token_utf8`. Undecipherable answers are wrong answers.
bool IsTokenAnswerCorrect(const HandshakeKeys& keys, std::string_view token_utf8,
                          std::string_view answer_payload);

}  // namespace launcher::gate
