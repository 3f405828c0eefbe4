/*
 * Tests the mapping from a gate reply's Ident and Recog to an AccountAnswer: its text, icon,
 * dialog, next dialog step and the order of message and dialog. It also covers the path a raw
 * payload takes: SplitGatePayload drops short or '+'-marked payloads, then the header is decoded
 * with a TMessageCoder and mapped the same way.
 */
#include "core/gate/account_answers.hpp"

#include <gtest/gtest.h>

#include "gate_fixture.hpp"

namespace launcher::gate {
namespace {

// Only Ident and Recog are set; the other fields keep their defaults, so the mapping must not
// depend on them.
TDefaultMessage Answer(std::uint16_t ident, std::int32_t recog) {
    TDefaultMessage message;
    message.Ident = ident;
    message.Recog = recog;
    return message;
}

// The 505 answer for Recog 0 puts the account name in quotes. Unlisted Recog values such as 7 and
// -40 get a generic text with the code appended. The 509 answers alone use the error icon, and
// new-account answers show first while the others show the dialog first.
TEST(AccountAnswers, TextIconDialogAndOrderForEachAnswer) {
    using enum AccountDialog;
    using enum DialogStep;
    using enum StepOrder;
    const auto info = AnswerIcon::kInformation;
    const auto error = AnswerIcon::kError;
    const struct {
        std::uint16_t ident;
        std::int32_t recog;
        AccountAnswer expected;
    } cases[] = {
        {504,
         3,
         {"您的帐号创建成功。\r请妥善保管您的帐号和密码，\r并且不要因任何原因把帐号和密码告诉任何其"
          "他人。",
          info, kNewAccount, kClose, kShowFirst}},
        {505, -2, {"此帐号名被禁止使用！", info, kNewAccount, kEnableConfirm, kShowFirst}},
        {505,
         0,
         {"帐号 \"player01\" 已被其他的玩家使用了。\r请选择其它帐号名注册。", info, kNewAccount,
          kEnableConfirm, kShowFirst}},
        {505,
         1,
         {"验证码输入错误，请重新输入！！！", info, kNewAccount, kEnableConfirm, kShowFirst}},
        {505,
         7,
         {"帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: 7", info, kNewAccount,
          kEnableConfirm, kShowFirst}},
        {505,
         -40,
         {"帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: -40", info, kNewAccount,
          kEnableConfirm, kShowFirst}},
        {506, 0, {"密码修改成功。", info, kChangePassword, kClose, kDialogFirst}},
        {507, -2, {"此帐号被锁定！", info, kChangePassword, kEnableConfirm, kDialogFirst}},
        {507, -1, {"输入的原始密码不正确！", info, kChangePassword, kEnableConfirm, kDialogFirst}},
        {507, 0, {"输入的帐号不存在！！！", info, kChangePassword, kEnableConfirm, kDialogFirst}},
        {507,
         3,
         {"输入的新密码长度小于四位！", info, kChangePassword, kEnableConfirm, kDialogFirst}},
        {508, 9, {"密码找回成功。", info, kGetBackPassword, kClose, kDialogFirst}},
        {509, -3, {"答案输入不正确！！！", error, kGetBackPassword, kEnableConfirm, kDialogFirst}},
        {509,
         -2,
         {"此帐号被锁定！！！\r请稍候三分钟再重新执行此操作。", error, kGetBackPassword,
          kEnableConfirm, kDialogFirst}},
        {509, -1, {"问题答案不正确！！！", error, kGetBackPassword, kEnableConfirm, kDialogFirst}},
        {509, 0, {"输入的帐号不存在！！！", error, kGetBackPassword, kEnableConfirm, kDialogFirst}},
        {509, 5, {"未知错误！", error, kGetBackPassword, kEnableConfirm, kDialogFirst}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccountAnswerFor(Answer(c.ident, c.recog), "player01"), c.expected)
            << c.ident << "/" << c.recog;
    }
}

// Idents just below and above the handled range, and both ends of the 16-bit range, give no
// answer.
TEST(AccountAnswers, OtherIdentsGiveNothing) {
    for (std::uint16_t ident : {0, 1, 503, 510, 65535})
        EXPECT_FALSE(AccountAnswerFor(Answer(ident, 0), "x")) << ident;
}

// What the launcher does with a received payload: split off the header, decode it.
std::optional<AccountAnswer> FromPayload(std::string_view payload, const TMessageCoder& coder) {
    // A payload that is too short or starts with '+' is not a message and gives nothing.
    const std::optional<GateMessageText> message = SplitGatePayload(payload);
    if (!message)
        return std::nullopt;
    // The empty account name only matters for answers that quote it.
    return AccountAnswerFor(*message, coder, "");
}

TEST(AccountAnswers, PayloadHeaderIsDecodedAndShortOrMarkedPayloadsAreDropped) {
    const TMessageCoder coder(testing::TestAlphabet(), "account-key");
    // The coding is randomised, and the test alphabet holds '+', which marks a payload that is
    // no message: one header in 64 would start with it.
    std::string header;
    do {
        header = coder.EncodeMessage(Answer(506, 0));
    } while (header.front() == '+');
    // The coder's header must exactly fill the gate header length, or the slicing in
    // SplitGatePayload would cut it wrongly.
    ASSERT_EQ(header.size(), kGateHeaderLength);

    const auto exact = FromPayload(header, coder);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->dialog, AccountDialog::kChangePassword);
    EXPECT_EQ(exact->step, DialogStep::kClose);
    // Text after the header is the body; the account answer is taken from the header alone.
    EXPECT_TRUE(FromPayload(header + "body is not read", coder));
    // 43 characters, one short of the header, are rejected.
    EXPECT_FALSE(FromPayload(header.substr(0, 43), coder));
    EXPECT_FALSE(FromPayload("+" + header, coder));
    // A header written with another key decodes to an arbitrary record, not to this answer.
    const TMessageCoder other(testing::TestAlphabet(), "another-key");
    const auto foreign = FromPayload(header, other);
    // Decoding may still succeed, so only a match with the real answer would show the key is
    // ignored.
    EXPECT_FALSE(foreign && foreign->text == "密码修改成功。");
}

}  // namespace
}  // namespace launcher::gate
