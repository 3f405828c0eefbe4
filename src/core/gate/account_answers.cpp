/*
 * Maps the gate's answer to an account request, chosen by the header's Ident, to the text shown,
 * its icon, the dialog it concerns, what happens to that dialog and in which order. The Recog code
 * picks the refusal text through one helper per request kind. The GateMessageText overload only
 * decodes the 44-character header with the coder and hands it on, so the body never matters.
 */
#include "core/gate/account_answers.hpp"

namespace launcher::gate {

namespace {

// Recog -2, 0 and 1 have their own texts; any other code falls to a generic text that quotes it,
// so Recog 7 ends in "Code: 7". Only code 0 names new_account.
std::string RefusedAccountText(std::int32_t recog, std::string_view new_account) {
    switch (recog) {
        case -2:
            return "此帐号名被禁止使用！";
        case 0:
            return "帐号 \"" + std::string(new_account) + "\" 已被其他的玩家使用了。\r" +
                   "请选择其它帐号名注册。";
        case 1:
            return "验证码输入错误，请重新输入！！！";
        default:
            return "帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: " +
                   std::to_string(recog);
    }
}

std::string RefusedChangeText(std::int32_t recog) {
    switch (recog) {
        case -2:
            return "此帐号被锁定！";
        case -1:
            return "输入的原始密码不正确！";
        case 0:
            return "输入的帐号不存在！！！";
        // Every code other than -2, -1 and 0 gives this one text, positive codes included.
        default:
            return "输入的新密码长度小于四位！";
    }
}

std::string RefusedRetrievalText(std::int32_t recog) {
    switch (recog) {
        case -3:
            return "答案输入不正确！！！";
        case -2:
            return "此帐号被锁定！！！\r请稍候三分钟再重新执行此操作。";
        case -1:
            return "问题答案不正确！！！";
        case 0:
            return "输入的帐号不存在！！！";
        default:
            return "未知错误！";
    }
}

}  // namespace

std::optional<AccountAnswer> AccountAnswerFor(const TDefaultMessage& message,
                                              std::string_view new_account) {
    using enum AccountDialog;
    using enum DialogStep;
    using enum StepOrder;
    const AnswerIcon info = AnswerIcon::kInformation;
    const std::int32_t recog = message.Recog;
    switch (message.Ident) {
        case IdentAccountCreated:
            return AccountAnswer{
                "您的帐号创建成功。\r请妥善保管您的帐号和密码，\r并且不要因任何原因把帐号和密码告诉"
                "任何其他人。",
                info, kNewAccount, kClose, kShowFirst};
        // Only the registration answers are shown before the dialog step; refusals enable the
        // confirm button again instead of closing the dialog.
        case IdentAccountRefused:
            return AccountAnswer{RefusedAccountText(recog, new_account), info, kNewAccount,
                                 kEnableConfirm, kShowFirst};
        case IdentPasswordChanged:
            return AccountAnswer{"密码修改成功。", info, kChangePassword, kClose, kDialogFirst};
        case IdentPasswordChangeRefused:
            return AccountAnswer{RefusedChangeText(recog), info, kChangePassword, kEnableConfirm,
                                 kDialogFirst};
        case IdentPasswordRetrieved:
            return AccountAnswer{"密码找回成功。", info, kGetBackPassword, kClose, kDialogFirst};
        // The refused retrieval is the only answer shown with the error icon.
        case IdentPasswordRetrievalRefused:
            return AccountAnswer{RefusedRetrievalText(recog), AnswerIcon::kError, kGetBackPassword,
                                 kEnableConfirm, kDialogFirst};
        default:
            return std::nullopt;
    }
}

std::optional<AccountAnswer> AccountAnswerFor(const GateMessageText& message,
                                              const TMessageCoder& coder,
                                              std::string_view new_account) {
    return AccountAnswerFor(coder.DecodeMessage(message.header), new_account);
}

}  // namespace launcher::gate
