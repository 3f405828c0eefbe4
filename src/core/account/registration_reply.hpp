#pragma once
// What the player is shown for the account service's answer to a registration.

#include <optional>
#include <string>
#include <string_view>

namespace launcher::account {

// Caption of every registration message box.
inline constexpr std::string_view kRegistrationCaption = "提示";

enum class MessageIcon { kInformation, kError };

// What the new-account dialog does after the message box.
enum class DialogFollowUp { kNone, kFocusAccount, kClose };

struct RegistrationMessage {
    std::string text;
    MessageIcon icon = MessageIcon::kError;
    DialogFollowUp follow_up = DialogFollowUp::kNone;

    bool operator==(const RegistrationMessage&) const = default;
};

// The reply body (UTF-8) as a message: nothing for an empty reply; "连接服务器失败." for one
// that is not JSON; an existing account ("msg" contains "存在", checked first); success ("msg"
// contains "成功"); otherwise the "msg" text itself, empty when there is none.
std::optional<RegistrationMessage> RegistrationReplyMessage(std::string_view reply);

// The request could not be sent or its reply not handled; `reason` is the error's message.
RegistrationMessage RegistrationFailureMessage(std::string_view reason);

}  // namespace launcher::account
