/*
 * Tests SetCoderKey and CreateDefaultCoder. SetCoderKey takes key text that is Blowfish-enciphered
 * and Base64-encoded, deciphers it with the key text password and converts the UTF-8 result to the
 * ANSI codepage before making it the coder's PassWord. Empty or undecodable key text leaves the
 * old PassWord. CreateDefaultCoder builds a coder from the profile's gate alphabet and default
 * password.
 */
#include "core/gate/coder_key.hpp"

#include <gtest/gtest.h>

#include "core/common/error.hpp"
#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"
#include "core/text/encoding.hpp"
#include "gate_fixture.hpp"

namespace launcher::gate {
namespace {

using testing::TestAlphabet;

constexpr std::string_view kKeyTextPassword = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr std::string_view kCodepage = "CP936";

TEST(SetCoderKey, DecipheredKeyBecomesTheAnsiPassWord) {
    TMessageCoder coder(TestAlphabet(), "default");
    // A Chinese key shows that the ANSI conversion happens, since its CP936 bytes differ from its
    // UTF-8 bytes.
    const std::string keys[] = {"plain-ascii-server-key", "服务器钥匙Ab"};
    for (const auto& key : keys) {
        SetCoderKey(coder, config::EncryptString(key, kKeyTextPassword), kKeyTextPassword,
                    kCodepage);
        EXPECT_EQ(coder.PassWord(), text::Utf8ToAnsi(key, kCodepage)) << key;
    }
}

TEST(SetCoderKey, EmptyKeyLeavesThePassWord) {
    TMessageCoder coder(TestAlphabet(), "default");
    SetCoderKey(coder, "", kKeyTextPassword, kCodepage);
    // Both an empty text and the encryption of an empty key, which is also empty, leave the
    // PassWord.
    SetCoderKey(coder, config::EncryptString("", kKeyTextPassword), kKeyTextPassword, kCodepage);
    EXPECT_EQ(coder.PassWord(), "default");
}

TEST(SetCoderKey, KeyTextThatIsNotBase64) {
    TMessageCoder coder(TestAlphabet(), "default");
    // The throw comes before the PassWord changes, so a bad key keeps the old one.
    EXPECT_THROW(SetCoderKey(coder, "not base64 !", kKeyTextPassword, kCodepage), FormatError);
    EXPECT_EQ(coder.PassWord(), "default");
}

TEST(CreateDefaultCoder, ReadsTheProfile) {
    const auto profile =
        profile::Profile::Parse("[gate]\nalphabet = " + std::string(testing::kTestOrder) +
                                "\ndefault_coder_password = C6V8qRDhoQnc2geemAsOpCO\n");
    const TMessageCoder coder = CreateDefaultCoder(profile);
    EXPECT_EQ(coder.PassWord(), "C6V8qRDhoQnc2geemAsOpCO");
    // The full 23-character password and its first 16 characters code the message alike.
    const TMessageCoder reference(TestAlphabet(), "C6N4xKUocUyn8tkv");
    const TDefaultMessage message{1, 2, 3, 4, 5};
    EXPECT_EQ(coder.DecodeMessage(reference.EncodeMessage(message)), message);

    // A three-character alphabet is refused when the coder is built.
    EXPECT_THROW(CreateDefaultCoder(profile::Profile::Parse("[gate]\nalphabet = abc\n")),
                 SettingError);
}

}  // namespace
}  // namespace launcher::gate
