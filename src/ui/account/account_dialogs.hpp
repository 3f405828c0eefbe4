#pragma once
// The four account dialogs of the process, created once (hidden) over the launcher window, and
// the gate's account answers applied to them.

#include <QPointer>

#include "core/gate/account_answers.hpp"
#include "ui/account/account_operations.hpp"
#include "ui/account/change_password_dialog.hpp"
#include "ui/account/get_back_password_dialog.hpp"
#include "ui/account/new_account_dialog.hpp"
#include "ui/account/phone_reg_dialog.hpp"

namespace launcher::ui {

class AccountDialogs {
  public:
    // The dialogs belong to `owner` (the launcher window) and stay hidden until shown.
    AccountDialogs(QWidget* owner, IAccountOperations& operations,
                   TFrmNewAccount::RegisterCall register_call, std::int32_t promote_id);
    // Deletes the dialogs that are still there.
    ~AccountDialogs();
    AccountDialogs(const AccountDialogs&) = delete;
    AccountDialogs& operator=(const AccountDialogs&) = delete;

    TFrmNewAccount* FrmNewAccount() const { return new_account_; }
    TFRMChangePWD* FRMChangePWD() const { return change_password_; }
    TfrmGetBackPwd* frmGetBackPwd() const { return get_back_password_; }
    TFrmPhoneRegAccount* FrmPhoneRegAccount() const { return phone_reg_; }

    // Shows the answer's message (parent `message_parent`) and closes the dialog concerned or
    // enables its confirm button, in the answer's order.
    void Apply(const gate::AccountAnswer& answer, QWidget* message_parent);

  private:
    AccountDialog* DialogOf(gate::AccountDialog dialog) const;

    QPointer<TFrmNewAccount> new_account_;
    QPointer<TFRMChangePWD> change_password_;
    QPointer<TfrmGetBackPwd> get_back_password_;
    QPointer<TFrmPhoneRegAccount> phone_reg_;
};

}  // namespace launcher::ui
