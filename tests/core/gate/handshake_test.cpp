/*
 * Tests the token handshake. A challenge is the token Blowfish-enciphered under password one, then
 * Base64- and gate-encoded. The answer is the token's digest, packed the same way under password
 * two. IsTokenAnswerCorrect checks an answer against the expected token. LoadHandshakeKeys reads
 * the alphabet and codepage from the profile and deciphers both passwords with the key text
 * password.
 */
#include "core/gate/handshake.hpp"

#include <gtest/gtest.h>

#include "core/common/error.hpp"
#include "core/config/blowfish.hpp"
#include "core/gate/text_codec.hpp"
#include "core/profile/profile.hpp"
#include "gate_fixture.hpp"

namespace launcher::gate {
namespace {

using testing::TestAlphabet;

HandshakeKeys TestKeys() {
    return {TestAlphabet(), "handshake-one", "handshake-two", "CP936"};
}

TEST(TokenDigest, DoubleUpperCaseMd5OfTheAnsiBytes) {
    const struct {
        std::string token;
        std::string digest;
    } cases[] = {
        {"abc", "1CEB3E00BFA610E1C55453734A5C6B7E"},
        {"令牌7", "501C6C8A45D8B16EEF5F7D33B07D9052"},  // hashed as CP936 bytes
        {"", "80404D0C6D24E87F650FF7D1985CD762"},
    };
    // The digest is 32 uppercase hex characters, even for an empty token; the Chinese token is
    // hashed after conversion to the codepage.
    for (const auto& c : cases)
        EXPECT_EQ(TokenDigest(c.token, "CP936"), c.digest) << c.token;
}

TEST(Handshake, AnswerDeciphersToTheDigestUnderPasswordTwo) {
    const HandshakeKeys keys = TestKeys();
    // The 32-character token is as long as a digest, so tokens of any length must work.
    for (const std::string token : {"abc", "令牌7", "0123456789ABCDEF0123456789ABCDEF"}) {
        const std::string answer = AnswerTokenChallenge(keys, EncodeTokenChallenge(keys, token));
        const std::string base64 = GateDecodeText(keys.alphabet, answer);
        EXPECT_EQ(config::DecryptString(base64, "handshake-two"), TokenDigest(token, "CP936"));
        EXPECT_TRUE(IsTokenAnswerCorrect(keys, token, answer)) << token;
        // A token one character longer has a different digest, so the same answer fails.
        EXPECT_FALSE(IsTokenAnswerCorrect(keys, token + "x", answer)) << token;
    }
}

TEST(Handshake, AnswersAChallengeMadeByHand) {
    // The gate's packing spelled out: Blowfish under password one, Base64, gate encoding.
    const HandshakeKeys keys = TestKeys();
    const std::string body =
        GateEncodeText(TestAlphabet(), config::EncryptString("abc", "handshake-one"));
    const std::string answer = AnswerTokenChallenge(keys, body);
    EXPECT_EQ(config::DecryptString(GateDecodeText(TestAlphabet(), answer), "handshake-two"),
              "1CEB3E00BFA610E1C55453734A5C6B7E");
}

TEST(Handshake, UndecipherableTokenThrowsAndWrongAnswersFail) {
    const HandshakeKeys keys = TestKeys();
    EXPECT_THROW(AnswerTokenChallenge(keys, GateEncodeText(TestAlphabet(), "not*base64")),
                 FormatError);
    // Bad answers return false instead of throwing, including the empty one.
    EXPECT_FALSE(IsTokenAnswerCorrect(keys, "abc", GateEncodeText(TestAlphabet(), "not*base64")));
    EXPECT_FALSE(IsTokenAnswerCorrect(keys, "abc", ""));
    // An answer enciphered with password one instead of two.
    const HandshakeKeys swapped{TestAlphabet(), "handshake-one", "handshake-one", "CP936"};
    const std::string wrong = AnswerTokenChallenge(swapped, EncodeTokenChallenge(keys, "abc"));
    EXPECT_FALSE(IsTokenAnswerCorrect(keys, "abc", wrong));
}

TEST(LoadHandshakeKeys, DeciphersThePasswordsWithTheKeyTextPassword) {
    const std::string key_text_password = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    const auto profile = profile::Profile::Parse(
        "[blowfish]\nkey_text_password = " + key_text_password +
        "\n[gate]\nalphabet = " + std::string(testing::kTestOrder) +
        "\nhandshake_password_1 = " + config::EncryptString("first", key_text_password) +
        "\nhandshake_password_2 = " + config::EncryptString("second", key_text_password) +
        "\n[text]\nansi_codepage = CP950\n");
    const HandshakeKeys keys = LoadHandshakeKeys(profile);
    EXPECT_EQ(keys.password_one, "first");
    EXPECT_EQ(keys.password_two, "second");
    // The codepage comes from the [text] section, not from the gate section.
    EXPECT_EQ(keys.codepage, "CP950");
    EXPECT_EQ(keys.alphabet.Characters(), testing::kTestOrder);

    // A profile without the handshake settings is refused.
    EXPECT_THROW(LoadHandshakeKeys(profile::Profile::Parse("[gate]\n")), SettingError);
}

}  // namespace
}  // namespace launcher::gate
