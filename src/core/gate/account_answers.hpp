#pragma once
// The gate's answers to account requests (Ident 504 to 509): which message the player is shown
// and which account dialog is closed or has its confirm button enabled again, in which order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/gate/default_message.hpp"
#include "core/gate/frame.hpp"
#include "core/gate/message_coder.hpp"

namespace launcher::gate {

inline constexpr std::uint16_t IdentAccountCreated = 504;
inline constexpr std::uint16_t IdentAccountRefused = 505;
inline constexpr std::uint16_t IdentPasswordChanged = 506;
inline constexpr std::uint16_t IdentPasswordChangeRefused = 507;
inline constexpr std::uint16_t IdentPasswordRetrieved = 508;
inline constexpr std::uint16_t IdentPasswordRetrievalRefused = 509;

// Caption of every account answer's message box.
inline constexpr std::string_view kAccountAnswerCaption = "提示信息";

enum class AnswerIcon { kInformation, kError };
enum class AccountDialog { kNewAccount, kChangePassword, kGetBackPassword };
enum class DialogStep { kClose, kEnableConfirm };
enum class StepOrder { kShowFirst, kDialogFirst };

struct AccountAnswer {
    std::string text;  // line breaks are '\r'
    AnswerIcon icon = AnswerIcon::kInformation;
    AccountDialog dialog = AccountDialog::kNewAccount;
    DialogStep step = DialogStep::kClose;
    StepOrder order = StepOrder::kShowFirst;

    bool operator==(const AccountAnswer&) const = default;
};

// Nothing for any other Ident. `new_account` is the account name of the pending registration,
// named by the "already used" refusal.
std::optional<AccountAnswer> AccountAnswerFor(const TDefaultMessage& message,
                                              std::string_view new_account);

// A received gate message: its header decoded with the process-wide coder (the body is not read).
std::optional<AccountAnswer> AccountAnswerFor(const GateMessageText& message,
                                              const TMessageCoder& coder,
                                              std::string_view new_account);

}  // namespace launcher::gate
