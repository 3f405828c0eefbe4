/*
 * Checks how a raw registration reply body becomes the dialog message shown to the user.
 * RegistrationReplyMessage gets JSON and non-JSON bodies and is compared against the expected
 * text, icon and follow-up. RegistrationFailureMessage is checked for wrapping a failure reason.
 */
#include "core/account/registration_reply.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace launcher::account {

// gtest finds PrintTo by argument-dependent lookup, so it sits in the message's namespace;
// failures then show the text and the two enums as integers.
void PrintTo(const RegistrationMessage& message, std::ostream* out) {
    *out << '"' << message.text << "\" icon " << static_cast<int>(message.icon) << " follow-up "
         << static_cast<int>(message.follow_up);
}

namespace {

constexpr auto kError = MessageIcon::kError;
constexpr auto kNone = DialogFollowUp::kNone;

TEST(RegistrationReplyMessage, ReplyTable) {
    struct Case {
        std::string_view reply;
        RegistrationMessage message;
    };
    const RegistrationMessage exists{"注册失败，用户已存在", kError, DialogFollowUp::kFocusAccount};
    const RegistrationMessage not_json{"连接服务器失败.", kError, kNone};
    // Only a string "msg" inside a JSON object yields text. A missing or non-string msg, or a
    // top-level array, gives empty error text, while a body that does not parse at all (HTML,
    // truncated JSON, a cut UTF-8 sequence) gives the connection-failure message.
    const Case cases[] = {
        {R"({"msg":"注册成功"})",
         {"注册成功。", MessageIcon::kInformation, DialogFollowUp::kClose}},
        {R"({"msg":"用户已存在"})", exists},
        {R"({"msg":"存在且成功"})", exists},  // both: an existing account
        {R"({"code":1,"msg":"签名错误"})", {"签名错误", kError, kNone}},
        {R"({"code":1})", {"", kError, kNone}},
        {R"({"msg":5})", {"", kError, kNone}},
        {R"(["注册成功"])", {"", kError, kNone}},
        {"<html>502 Bad Gateway</html>", not_json},
        {R"({"msg":"注册成功")", not_json},
        {"{\"msg\":\"\xE6\x88\"}", not_json},  // cut inside a character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegistrationReplyMessage(c.reply), c.message) << c.reply;
    }
}

TEST(RegistrationReplyMessage, EmptyReplyShowsNothing) {
    // An empty body yields no message at all, unlike the other unparsable bodies, which give
    // not_json.
    EXPECT_EQ(RegistrationReplyMessage(""), std::nullopt);
}

TEST(RegistrationFailureMessage, NamesTheReason) {
    EXPECT_EQ(RegistrationFailureMessage("Err:7"),
              (RegistrationMessage{"注册失败, 原因:Err:7", kError, kNone}));
}

}  // namespace
}  // namespace launcher::account
