/*
 * Reads and writes minisign key and signature files, and signs and checks messages with them. Each
 * file is lines of text, split by Lines, and its Base64 lines are length-checked by DecodeExact
 * before fixed offsets are read. A secret key holds an id, the seed with its public half, and a
 * BLAKE2b checksum. With a password, that 104-byte block is XORed with an scrypt stream whose cost
 * CostOf derives from the stored limits. A signature holds an Ed25519 signature of the message, or
 * of Blake2b512(message) when prehashed, plus a global signature that binds the trusted comment to
 * the first.
 */
#include "core/trust/minisign.hpp"

#include <algorithm>
#include <vector>

#include "core/config/base64.hpp"
#include "core/trust/blake2b.hpp"

namespace launcher::trust {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// The layout is three 2-byte tags, a 32-byte salt, two 8-byte limits and the 104-byte keynum. The
// salt sits at 6, the limits at 38 and 46, and keynum at 54.
constexpr std::size_t kSecretKeyFileSize = 158;
constexpr std::size_t kKeynumSize = 8 + 64 + 32;  // key id, libsodium's secret key, checksum

// Splits on '\n' and drops one trailing '\r'. A final newline adds no empty line, but a blank line
// before it stays.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

Bytes DecodeExact(std::string_view line, std::size_t size, const char* what) {
    Bytes bytes = config::Base64Decode(line);
    if (bytes.size() != size)
        throw FormatError(std::string(what) + " has " + std::to_string(bytes.size()) +
                          " bytes instead of " + std::to_string(size));
    return bytes;
}

// Copies the id bytes as stored, starting at offset; callers pass bytes whose length DecodeExact
// has already fixed.
KeyId IdAt(ByteView bytes, std::size_t offset) {
    KeyId id{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), id.size(), id.begin());
    return id;
}

void Append(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void Append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Writes little-endian, as U64At reads it back.
void PutU64(Bytes& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// libsodium's mapping of (opslimit, memlimit) to scrypt's N, r and p, which minisign relies on.
ScryptCost CostOf(KdfLimits limits) {
    const std::uint64_t ops = std::max<std::uint64_t>(limits.ops, 32768);
    ScryptCost cost{0, 8, 1};
    // Worked example: ops 2^20 with mem 2^24 gives mem / 32 = 2^19, which is not above ops, so
    // max_n = 2^24 / 1024 = 2^14, N = 2^14 and p = ((2^20 / 4) / 2^14) / 8 = 2. With mem 2^30
    // instead, max_n = 2^20 / 32 = 2^15, N = 2^15 and p stays 1.
    const std::uint64_t max_n = ops < limits.mem / 32 ? ops / (cost.r * 4) : limits.mem / (cost.r * 128);
    int log2 = 1;
    while (log2 < 63 && (std::uint64_t{1} << log2) <= max_n / 2) ++log2;
    cost.n = std::uint64_t{1} << log2;
    if (ops >= limits.mem / 32) {
        const std::uint64_t max_rp = std::min<std::uint64_t>((ops / 4) / cost.n, 0x3fffffff);
        cost.p = max_rp / cost.r;
    }
    return cost;
}

// The checksum minisign keeps in a secret key: BLAKE2b-256 of algorithm, key id, secret key.
Bytes Checksum(const KeyId& id, ByteView secret) {
    Bytes input = ToBytes("Ed");
    Append(input, id);
    Append(input, secret);
    return Blake2b(input, 32);
}

// stream must be at least as long as bytes; Scrypt is asked for exactly keynum's length.
void XorWith(std::span<std::uint8_t> bytes, ByteView stream) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= stream[i];
}

}  // namespace

std::string KeyIdText(const KeyId& id) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Prints the bytes from last to first in upper-case hex, so stored bytes 01 02 ... 08 read as
    // 0807060504030201.
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        text += kDigits[*it >> 4];
        text += kDigits[*it & 0x0F];
    }
    return text;
}

PublicKey ParsePublicKey(std::string_view text) {
    std::vector<std::string_view> lines = Lines(text);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() == 2 && lines[0].starts_with(kUntrusted))
        lines.erase(lines.begin());
    if (lines.size() != 1)
        throw FormatError("not a minisign public key");
    // The 42 bytes are the "Ed" tag, the 8-byte id at 2 and the key from 10.
    const Bytes bytes = DecodeExact(lines[0], 42, "the public key");
    if (bytes[0] != 'E' || bytes[1] != 'd')
        throw FormatError("the public key is not an Ed25519 key");
    return PublicKey{IdAt(bytes, 2), Bytes(bytes.begin() + 10, bytes.end())};
}

std::string PublicKeyBase64(const PublicKey& key) {
    Bytes bytes = ToBytes("Ed");
    Append(bytes, key.id);
    Append(bytes, key.key);
    return config::Base64Encode(bytes);
}

std::string PublicKeyFileText(const PublicKey& key) {
    return std::string(kUntrusted) + "minisign public key " + KeyIdText(key.id) + "\n" +
           PublicKeyBase64(key) + "\n";
}

PublicKey SecretKey::Public() const { return PublicKey{id, Ed25519PublicFromSeed(seed)}; }

SecretKey GenerateSecretKey() {
    SecretKey key;
    const Bytes id = RandomBytes(key.id.size());
    std::copy(id.begin(), id.end(), key.id.begin());
    key.seed = RandomBytes(kSeedSize);
    return key;
}

std::string SecretKeyFileText(const SecretKey& key, std::string_view password, KdfLimits limits) {
    // An empty password writes an unencrypted key: no scrypt, two zero bytes in place of "Sc", and
    // zero limits.
    const bool encrypted = !password.empty();
    Bytes secret = key.seed;
    Append(secret, key.Public().key);
    Bytes keynum(key.id.begin(), key.id.end());
    // keynum is the id, the seed plus public key, and the checksum, 104 bytes in all. The checksum
    // is taken before encryption, so ParseSecretKey can check it after decrypting.
    Append(keynum, secret);
    Append(keynum, Checksum(key.id, secret));
    // A fresh salt is written even for an unencrypted key, which keeps the file at 158 bytes.
    const Bytes salt = RandomBytes(32);
    if (encrypted)
        XorWith(keynum, Scrypt(password, salt, CostOf(limits), keynum.size()));
    Bytes file = ToBytes("Ed");
    Append(file, encrypted ? std::string_view("Sc") : std::string_view("\0\0", 2));
    Append(file, std::string_view("B2"));
    Append(file, salt);
    PutU64(file, encrypted ? limits.ops : 0);
    PutU64(file, encrypted ? limits.mem : 0);
    Append(file, keynum);
    return std::string(kUntrusted) + "minisign " + (encrypted ? "encrypted " : "") +
           "secret key\n" + config::Base64Encode(file) + "\n";
}

namespace {

Bytes SecretKeyBytes(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrusted))
        throw FormatError("not a minisign secret key");
    Bytes bytes = DecodeExact(lines[1], kSecretKeyFileSize, "the secret key");
    if (bytes[0] != 'E' || bytes[1] != 'd' || bytes[4] != 'B' || bytes[5] != '2')
        throw FormatError("the secret key uses an algorithm other than Ed25519 with BLAKE2b");
    // Only two zero bytes or "Sc" pass here, so later code can test byte 2 against 'S' alone.
    const bool plain = bytes[2] == 0 && bytes[3] == 0;
    if (!plain && (bytes[2] != 'S' || bytes[3] != 'c'))
        throw FormatError("the secret key is encrypted with an unknown method");
    return bytes;
}

std::uint64_t U64At(ByteView bytes, std::size_t offset) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

bool SecretKeyFileIsEncrypted(std::string_view text) {
    const Bytes bytes = SecretKeyBytes(text);
    return bytes[2] == 'S';
}

SecretKey ParseSecretKey(std::string_view text, const std::function<std::string()>& password) {
    Bytes bytes = SecretKeyBytes(text);
    // keynum is a view into bytes, so the XOR below decrypts in place.
    const std::span<std::uint8_t> keynum(bytes.data() + bytes.size() - kKeynumSize, kKeynumSize);
    // password is called only for an encrypted key.
    if (bytes[2] == 'S') {
        const KdfLimits limits{U64At(bytes, 38), U64At(bytes, 46)};
        const ByteView salt(bytes.data() + 6, 32);
        XorWith(keynum, Scrypt(password(), salt, CostOf(limits), keynum.size()));
    }
    SecretKey key;
    key.id = IdAt(keynum, 0);
    const ByteView secret = keynum.subspan(8, 64);
    key.seed.assign(secret.begin(), secret.begin() + kSeedSize);
    // minisign leaves the checksum of an unencrypted key zero; the public half that the secret
    // key carries tells a wrong password (or damage) in every case.
    const Bytes checksum(keynum.begin() + 72, keynum.end());
    // An all-zero checksum passes only for an unencrypted key; an encrypted key must match
    // Checksum over the decrypted id and secret.
    const bool checksum_ok = checksum == Bytes(32, 0) ? bytes[2] == 0 : checksum == Checksum(key.id, secret);
    if (!checksum_ok || Ed25519PublicFromSeed(key.seed) != Bytes(secret.begin() + kSeedSize, secret.end()))
        throw CipherError("wrong password for the secret key (or a damaged key file)");
    return key;
}

std::string SignatureFileText(ByteView message, const SecretKey& key, const SignOptions& options) {
    const bool prehashed = options.kind == SignatureKind::kPrehashed;
    // The prehashed form, tagged "ED", signs Blake2b512(message) in place of the message itself.
    const Bytes signature = Ed25519Sign(key.seed, prehashed ? Blake2b512(message) : Bytes(message.begin(), message.end()));
    Bytes block = ToBytes(prehashed ? "ED" : "Ed");
    Append(block, key.id);
    Append(block, signature);
    // The global signature covers the signature followed by the trusted comment, so swapping
    // either makes it fail. The untrusted comment is covered by no signature.
    Bytes global = signature;
    Append(global, options.trusted_comment);
    return std::string(kUntrusted) + options.untrusted_comment + "\n" +
           config::Base64Encode(block) + "\n" + std::string(kTrusted) + options.trusted_comment +
           "\n" + config::Base64Encode(Ed25519Sign(key.seed, global)) + "\n";
}

namespace {

struct SignatureFile {
    bool prehashed = false;
    KeyId id{};
    Bytes signature;
    // Points into the text given to ReadSignatureFile and must not outlive it.
    std::string_view trusted_comment;
    Bytes global_signature;
};

// Throws FormatError for anything that is not a signature file.
SignatureFile ReadSignatureFile(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    // Lines past the fourth are ignored.
    if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
        throw FormatError("not a minisign signature");
    // The 74 bytes are two tag bytes, the 8-byte id at 2 and the 64-byte signature from 10.
    const Bytes block = DecodeExact(lines[1], 74, "the signature");
    SignatureFile file;
    if (block[0] != 'E' || (block[1] != 'D' && block[1] != 'd'))
        throw FormatError("the signature uses an unknown algorithm");
    file.prehashed = block[1] == 'D';
    file.id = IdAt(block, 2);
    file.signature.assign(block.begin() + 10, block.end());
    file.trusted_comment = lines[2].substr(kTrusted.size());
    file.global_signature = DecodeExact(lines[3], kSignatureSize, "the global signature");
    return file;
}

}  // namespace

Verification VerifySignature(ByteView message, std::string_view signature_file,
                             std::span<const PublicKey> keys) {
    Verification result;
    SignatureFile file;
    try {
        file = ReadSignatureFile(signature_file);
    } catch (const FormatError&) {
        // An unreadable file returns result as constructed, with no key id set.
        return result;
    }
    result.key_id = file.id;
    // The first key with a matching id is used; an unknown id returns before any signature check.
    const auto key = std::find_if(keys.begin(), keys.end(),
                                  [&](const PublicKey& k) { return k.id == file.id; });
    if (key == keys.end()) {
        result.verdict = Verdict::kUnknownKey;
        return result;
    }
    // Set before the checks, so either check failing returns kForged.
    result.verdict = Verdict::kForged;
    const Bytes signed_bytes =
        file.prehashed ? Blake2b512(message) : Bytes(message.begin(), message.end());
    if (!Ed25519Verify(key->key, signed_bytes, file.signature))
        return result;
    Bytes global = file.signature;
    Append(global, file.trusted_comment);
    if (!Ed25519Verify(key->key, global, file.global_signature))
        return result;
    result.verdict = Verdict::kValid;
    // The comment is copied out only once both signatures hold; file points into signature_file,
    // so the copy is what outlives the call.
    result.trusted_comment = std::string(file.trusted_comment);
    return result;
}

// Parses without any signature check, so the id and comment it returns are unverified.
std::optional<SignatureStatement> ReadSignatureStatement(std::string_view signature_file) {
    try {
        const SignatureFile file = ReadSignatureFile(signature_file);
        return SignatureStatement{file.id, std::string(file.trusted_comment)};
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

std::string VerificationText(const Verification& verification, std::span<const PublicKey> keys) {
    std::string text = VerdictText(verification.verdict);
    if (verification.verdict != Verdict::kUnknownKey)
        return text;
    // Only an unknown key gets detail: the signer's id and every trusted id, joined by " or ".
    text += ": key ID " + KeyIdText(verification.key_id) + ", not ";
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += (i == 0 ? "" : " or ") + KeyIdText(keys[i].id);
    return text;
}

std::string VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::kValid: return "signature valid";
        case Verdict::kMalformed: return "no readable minisign signature";
        case Verdict::kUnknownKey: return "signed by a key that is not trusted";
        case Verdict::kForged: return "signature does not match";
    }
    // Reached only for a value outside the enumeration.
    return {};
}

}  // namespace launcher::trust
