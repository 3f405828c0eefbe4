/*
 * Turns the account service's reply body into the text, icon and dialog follow-up of a message
 * box. The body is parsed without exceptions, and its "msg" member is searched for fixed words.
 * The account-exists word is tested before the success word, so a message that holds both counts
 * as a failure.
 */
#include "core/account/registration_reply.hpp"

#include <nlohmann/json.hpp>

namespace launcher::account {
namespace {

// The "msg" string of a JSON object; empty when absent or not a string.
std::string MsgOf(const nlohmann::json& document) {
    if (!document.is_object()) {
        return {};
    }
    const auto msg = document.find("msg");
    return msg != document.end() && msg->is_string() ? msg->get<std::string>() : std::string();
}

}  // namespace

std::optional<RegistrationMessage> RegistrationReplyMessage(std::string_view reply) {
    if (reply.empty()) {
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value rather than throwing, and that
    // value is reported as a failed connection.
    const auto document = nlohmann::json::parse(reply, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        return RegistrationMessage{"连接服务器失败.", MessageIcon::kError, DialogFollowUp::kNone};
    }
    std::string msg = MsgOf(document);
    if (msg.find("存在") != std::string::npos) {
        return RegistrationMessage{"注册失败，用户已存在", MessageIcon::kError,
                                   DialogFollowUp::kFocusAccount};
    }
    if (msg.find("成功") != std::string::npos) {
        return RegistrationMessage{"注册成功。", MessageIcon::kInformation, DialogFollowUp::kClose};
    }
    // Any other text, including the empty text when "msg" is absent or not a string, is shown as
    // it is, with the error icon.
    return RegistrationMessage{std::move(msg), MessageIcon::kError, DialogFollowUp::kNone};
}

RegistrationMessage RegistrationFailureMessage(std::string_view reason) {
    return {"注册失败, 原因:" + std::string(reason), MessageIcon::kError, DialogFollowUp::kNone};
}

}  // namespace launcher::account
