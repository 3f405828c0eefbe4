// Release signatures in minisign's formats: files made by Debian's minisign verify, ours verify,
// and nothing malformed, forged or signed by a stranger is taken for valid.
#include "core/trust/minisign.hpp"

#include <gtest/gtest.h>

#include "core/trust/blake2b.hpp"
#include "support/read_file.hpp"

namespace {

using namespace launcher::trust;
using launcher::Bytes;
using launcher::ToBytes;

// Builds the fixture path from the folder the build passes in as LAUNCHER_TEST_DATA, so fixture
// names are given relative to that folder.
std::string Data(const std::string& name) {
    return launcher::testing::ReadAll(std::string(LAUNCHER_TEST_DATA) + "/" + name);
}

// Lowercase hex, two digits per byte with the high nibble first: byte 0x3C gives "3c". An empty
// input gives an empty string.
std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // The parenthesised append yields the string itself, so both digits of a byte land in the same
    // text, in order.
    for (auto b : bytes) (text += kDigits[b >> 4]) += kDigits[b & 15];
    return text;
}

// The second argument is the digest length in bytes, so the expected texts hold 64, 40 and 128 hex
// digits. BLAKE2b works in 128-byte blocks: 128 bytes exactly fill one block, 300 bytes span
// three, and empty input fills none. For the empty case only the first 8 bytes are compared.
TEST(Blake2b, MatchesReferenceDigestsAcrossBlockBoundaries) {
    EXPECT_EQ(Hex(Blake2b(ToBytes("abc"), 32)),
              "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319");
    EXPECT_EQ(Hex(Blake2b(ToBytes(std::string(128, 'x')), 20)),
              "03dfe65b6fd81239f6c25ce933394264efbec2db");
    EXPECT_EQ(Hex(Blake2b(ToBytes(std::string(300, 'a')), 64)),
              "a2ff3040eda405b929c2fc2fd93e8add6ac3bb5369b679bae170ac6956863ca006285f132a868000"
              "fc3fae5bc696e5d17fe3fddfb4a342876c40451184742986");
    EXPECT_EQ(Hex(Blake2b({}, 64)).substr(0, 16), "786a02f742015903");
}

// In minisign's formats "ED" marks a signature over a BLAKE2b prehash of the file and "Ed" a
// signature over the file itself. Both fixture files must verify against the one key and carry the
// same trusted comment.
TEST(Minisign, SignaturesMadeByMinisignVerifyInBothForms) {
    const PublicKey key = ParsePublicKey(Data("minisign.pub"));
    // The key id is written as 16 uppercase hex digits, one pair per byte of the id.
    EXPECT_EQ(KeyIdText(key.id), "3BC9B7D925E85C8E");
    const Bytes document = ToBytes(Data("document.json"));
    const PublicKey keys[] = {key};
    for (const char* form : {"ED", "Ed"}) {
        // VerifySignature takes the document bytes, the whole text of the signature file and the
        // list of accepted keys, and reports a verdict together with the trusted comment it read.
        const auto result =
            VerifySignature(document, Data(std::string("document.json.") + form + ".minisig"), keys);
        EXPECT_EQ(result.verdict, Verdict::kValid) << form;
        EXPECT_EQ(result.trusted_comment, "release 1") << form;
    }
}

// A changed document and a changed trusted comment are both reported as kForged. A key outside the
// list gets the separate verdict kUnknownKey, so a caller can tell a foreign signer from a broken
// signature.
TEST(Minisign, AlteredDocumentOrCommentOrStrangerKeyIsRefused) {
    const PublicKey key = ParsePublicKey(Data("minisign.pub"));
    const PublicKey keys[] = {key};
    const std::string signature = Data("document.json.ED.minisig");
    Bytes altered = ToBytes(Data("document.json"));
    // Flips the lowest bit of byte 10, so the document must be at least 11 bytes long.
    altered[10] ^= 1;
    EXPECT_EQ(VerifySignature(altered, signature, keys).verdict, Verdict::kForged);

    std::string other_comment = signature;
    // Both texts are 9 characters, so the file keeps its layout and only the trusted comment
    // differs.
    other_comment.replace(other_comment.find("release 1"), 9, "release 2");
    EXPECT_EQ(VerifySignature(ToBytes(Data("document.json")), other_comment, keys).verdict,
              Verdict::kForged);

    const PublicKey stranger = GenerateSecretKey().Public();
    const PublicKey stranger_keys[] = {stranger};
    EXPECT_EQ(VerifySignature(ToBytes(Data("document.json")), signature, stranger_keys).verdict,
              Verdict::kUnknownKey);
}

// Models key rotation: with both public keys listed, a signature by either secret key, in either
// kind, is accepted.
TEST(Minisign, OurSignaturesVerifyUnderEitherOfTwoKeys) {
    const SecretKey current = GenerateSecretKey();
    const SecretKey next = GenerateSecretKey();
    const PublicKey keys[] = {current.Public(), next.Public()};
    const Bytes message = ToBytes("version document");
    for (auto kind : {SignatureKind::kPrehashed, SignatureKind::kLegacy}) {
        for (const SecretKey* signer : {&current, &next}) {
            // The first member of the brace-initialised options chooses the signature kind.
            const std::string text = SignatureFileText(message, *signer, {kind, "t", "u"});
            EXPECT_EQ(VerifySignature(message, text, keys).verdict, Verdict::kValid);
        }
    }
    // Both the whole public key file and the bare base64 line parse back to the same key and id.
    EXPECT_EQ(ParsePublicKey(PublicKeyFileText(keys[1])).key, keys[1].key);
    EXPECT_EQ(ParsePublicKey(PublicKeyBase64(keys[1])).id, keys[1].id);
}

// Each text must get a verdict other than kValid. An exception escaping VerifySignature would fail
// the test, so the refusal has to come as a verdict.
TEST(Minisign, MalformedSignatureFilesAreRefusedWithoutThrowing) {
    const SecretKey key = GenerateSecretKey();
    const PublicKey keys[] = {key.Public()};
    const Bytes message = ToBytes("m");
    const std::string good = SignatureFileText(message, key, {});
    std::string unknown_algorithm = good;
    unknown_algorithm[good.find('\n') + 2] = 'X';  // "RW…"/"RU…" base64 of the algorithm
    // In order: empty, not minisign, cut in half, the last line dropped (the rfind starts before
    // the trailing newline), the first line dropped, an altered algorithm, all NUL bytes, and
    // characters that are not base64.
    const std::string cases[] = {
        "",
        "garbage",
        good.substr(0, good.size() / 2),
        good.substr(0, good.rfind('\n', good.size() - 2)),
        good.substr(good.find('\n') + 1),
        unknown_algorithm,
        std::string(good.size(), '\0'),
        "untrusted comment: x\n@@@@\ntrusted comment: y\nAAAA\n",
    };
    for (const auto& text : cases)
        EXPECT_NE(VerifySignature(message, text, keys).verdict, Verdict::kValid) << text;
}

TEST(Minisign, SecretKeysRoundTripPlainAndEncrypted) {
    const SecretKey key = GenerateSecretKey();
    // Low limits keep the key derivation in the encrypted case quick enough for a test.
    const KdfLimits cheap{32768, 1 << 20};
    const std::string plain = SecretKeyFileText(key, "");
    EXPECT_FALSE(SecretKeyFileIsEncrypted(plain));
    // The password is asked through a callback. For a plain file the callback returns an empty
    // string and the seed must come back unchanged.
    EXPECT_EQ(ParseSecretKey(plain, [] { return std::string(); }).seed, key.seed);

    const std::string encrypted = SecretKeyFileText(key, "secret", cheap);
    EXPECT_TRUE(SecretKeyFileIsEncrypted(encrypted));
    EXPECT_EQ(ParseSecretKey(encrypted, [] { return std::string("secret"); }).seed, key.seed);
    // A wrong password must throw CipherError rather than return a different seed.
    EXPECT_THROW(ParseSecretKey(encrypted, [] { return std::string("wrong"); }),
                 launcher::CipherError);
}

TEST(Minisign, MinisignsUnencryptedSecretKeySigns) {
    // Loads the unencrypted secret key made by minisign itself. Its derived public key must equal
    // the fixture's public key, and a signature made with it must verify.
    const SecretKey key = ParseSecretKey(Data("minisign.key"), [] { return std::string(); });
    const PublicKey keys[] = {ParsePublicKey(Data("minisign.pub"))};
    EXPECT_EQ(key.Public().key, keys[0].key);
    EXPECT_EQ(VerifySignature(ToBytes("x"), SignatureFileText(ToBytes("x"), key, {}), keys).verdict,
              Verdict::kValid);
}

}  // namespace
