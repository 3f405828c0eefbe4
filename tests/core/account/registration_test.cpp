/*
 * Tests the pieces that build a signed registration request: HMAC-SHA1 hex digests, the sorted
 * parameter text, the ASCII form that is signed, form encoding of values, and reading the signing
 * key from a profile. RegistrationBody combines them, form-encoding the values in the body while
 * computing the sign field over the unescaped parameter text.
 */
#include "core/account/registration.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/account/hmac_sha1.hpp"
#include "core/common/error.hpp"
#include "core/profile/profile.hpp"

namespace launcher::account {
namespace {

// A 32-character key used only for RegistrationBody; the SigningKey test shows 32 hex digits is
// the shape a profile must supply.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

TEST(HmacSha1Hex, Rfc2202Vectors) {
    struct Case {
        std::string key;
        std::string data;
        std::string digest;
    };
    // The third case uses an 80-byte key, longer than the 64-byte SHA-1 block, so HmacSha1Hex must
    // hash the key before using it.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HmacSha1Hex(c.key, c.data), c.digest) << c.data;
    }
}

TEST(ParameterText, SortedItemsWithEmptyQuestionAndAnswer) {
    // Items appear sorted by name, with the fixed appid, game_id and type added, and the empty
    // question and answer still written as "question=" and "answer=".
    const RegistrationInput input{"player01", "secret", "", "", 0};
    EXPECT_EQ(ParameterText(input),
              "answer=&appid=10001&game_id=1&password=secret&promote_id=0&question=&type=1"
              "&username=player01");
}

TEST(SignedAsciiForm, EveryCharacterAbove127IsOneQuestionMark) {
    EXPECT_EQ(SignedAsciiForm("plain ascii&=%"), "plain ascii&=%");
    // Each code point above 127 becomes one '?', whatever its UTF-8 length: five three-byte
    // characters give five marks, and one four-byte character gives one.
    EXPECT_EQ(SignedAsciiForm("你的名字？"), "?????");
    EXPECT_EQ(SignedAsciiForm("a\xF0\x9F\x8E\xAE"
                              "b"),
              "a?b");  // outside the BMP
    EXPECT_EQ(SignedAsciiForm("é"), "?");
}

// The body carries the values escaped, while the signature covers the unescaped text the
// service rebuilds after decoding (expected digests from `openssl dgst -sha1 -hmac`).
TEST(RegistrationBody, EscapedValuesSignedUnescaped) {
    struct Case {
        RegistrationInput input;
        std::string body;
    };
    // Case two shows a space becoming '+', the reserved characters '&', '=', '+' and '%' becoming
    // %XX, and a negative promote_id written as -7. Case three shows UTF-8 values percent-encoded
    // byte by byte. In every case the sign field comes last, after the sorted items.
    const Case cases[] = {
        {{"player01", "secret", "", "", 0},
         "answer=&appid=10001&game_id=1&password=secret&promote_id=0&question=&type=1"
         "&username=player01&sign=5a468233e2191ef6395359fbc6510763d625e836"},
        {{"Player 01", "a&b=c+d%e", "", "x y", -7},
         "answer=x+y&appid=10001&game_id=1&password=a%26b%3Dc%2Bd%25e&promote_id=-7&question="
         "&type=1&username=Player+01&sign=d7a33e7adca679936f8087919b9e32a03fab0feb"},
        {{"u1", "pw", "你的名字？", "张三", 42},
         "answer=%E5%BC%A0%E4%B8%89&appid=10001&game_id=1&password=pw&promote_id=42"
         "&question=%E4%BD%A0%E7%9A%84%E5%90%8D%E5%AD%97%EF%BC%9F&type=1&username=u1"
         "&sign=a6b467fbea8ebc254fa63879346677238fa55dff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegistrationBody(c.input, kKey), c.body) << c.input.password;
    }
}

TEST(FormEncode, KeepsOnlyUnreservedBytes) {
    // Letters, digits and "*-._" pass through unchanged.
    EXPECT_EQ(FormEncode("Az09*-._"), "Az09*-._");
    // A space becomes '+', and every other byte, including '~' and a newline, becomes an uppercase
    // %XX escape.
    EXPECT_EQ(FormEncode(" ~/?#\n"), "+%7E%2F%3F%23%0A");
}

TEST(SigningKey, ThirtyTwoHexDigitsFromTheProfile) {
    const auto good =
        profile::Profile::Parse("[account]\nsigning_key = 6C604ff72c2917cc8840090f1a63e9fe\n");
    // The key is returned as written, with its mixed case kept.
    EXPECT_EQ(SigningKey(good), "6C604ff72c2917cc8840090f1a63e9fe");
    // Rejected: no section or key at all, 31 hex digits, and 32 characters ending in the non-hex
    // 'g'; each throws SettingError.
    const std::string bad[] = {"", "[account]\nsigning_key = 6c604ff72c2917cc8840090f1a63e9f\n",
                               "[account]\nsigning_key = 6c604ff72c2917cc8840090f1a63e9fg\n"};
    for (const auto& ini : bad) {
        EXPECT_THROW(SigningKey(profile::Profile::Parse(ini)), SettingError) << ini;
    }
}

}  // namespace
}  // namespace launcher::account
