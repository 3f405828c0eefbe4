#pragma once
// minisign's file formats, so operators can sign with Debian's minisign as well as with
// launcherctl: public keys ("RW…"), secret keys (plain or scrypt-encrypted) and .minisig files
// with pre-hashed ("ED", BLAKE2b-512) or legacy ("Ed") Ed25519 signatures.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/common/bytes.hpp"
#include "core/trust/primitives.hpp"

namespace launcher::trust {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
    KeyId id{};
    Bytes key;  // 32 bytes
};

// The key id as minisign prints it: 16 upper-case hexadecimal digits.
std::string KeyIdText(const KeyId& id);

// Accepts a public key file (comment line, then the base64 line) or the base64 line alone.
// Throws FormatError for anything else.
PublicKey ParsePublicKey(std::string_view text);
std::string PublicKeyBase64(const PublicKey& key);
std::string PublicKeyFileText(const PublicKey& key);

struct SecretKey {
    KeyId id{};
    Bytes seed;  // 32 bytes
    PublicKey Public() const;
};

SecretKey GenerateSecretKey();

// scrypt's cost in libsodium's terms, as minisign stores it in the key file.
struct KdfLimits {
    std::uint64_t ops = 0;
    std::uint64_t mem = 0;
};
// minisign's own choice (about 1 GiB of memory and a few seconds).
inline constexpr KdfLimits kSensitiveLimits{33554432, 1073741824};

// An empty password writes the key unencrypted (as minisign -W).
std::string SecretKeyFileText(const SecretKey& key, std::string_view password,
                              KdfLimits limits = kSensitiveLimits);
bool SecretKeyFileIsEncrypted(std::string_view text);
// `password` is asked only for an encrypted key. Throws FormatError for a damaged file,
// CipherError for a wrong password.
SecretKey ParseSecretKey(std::string_view text, const std::function<std::string()>& password);

enum class SignatureKind { kPrehashed, kLegacy };

struct SignOptions {
    SignatureKind kind = SignatureKind::kPrehashed;
    std::string trusted_comment;
    std::string untrusted_comment = "signature from minisign secret key";
};
std::string SignatureFileText(ByteView message, const SecretKey& key, const SignOptions& options);

enum class Verdict { kValid, kMalformed, kUnknownKey, kForged };

struct Verification {
    Verdict verdict = Verdict::kMalformed;
    std::string trusted_comment;  // set when valid
    KeyId key_id{};               // the signer's, when the file could be read
};

// Checks a .minisig file's text against the message under any of `keys` (the one whose id the
// signature names). Never throws on malformed input.
Verification VerifySignature(ByteView message, std::string_view signature_file,
                             std::span<const PublicKey> keys);
// What a verdict means, for messages.
std::string VerdictText(Verdict verdict);
// What the verification found, for messages: for a signature by another key, the signer's key
// id and the ids of `keys`, so an operator sees which key signed and which was expected.
std::string VerificationText(const Verification& verification, std::span<const PublicKey> keys);

// What a signature file states (its signer and trusted comment), read without checking it:
// for showing an operator what a published signature claims. Nothing for a file that is no
// minisign signature.
struct SignatureStatement {
    KeyId key_id{};
    std::string trusted_comment;
};
std::optional<SignatureStatement> ReadSignatureStatement(std::string_view signature_file);

}  // namespace launcher::trust
