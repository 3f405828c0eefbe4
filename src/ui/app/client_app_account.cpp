// TuClientApp: the account commands. The dialogs and their checks live in ui/account and
// core/account; the gate's answers are decided in core/gate.
#include <exception>

#include "core/gate/account_answers.hpp"
#include "platform/http/account_client.hpp"
#include "ui/account/account_dialogs.hpp"
#include "ui/app/client_app.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {

AccountDialogs* TuClientApp::Dialogs() {
    if (account_dialogs_ || !main_form_)
        return account_dialogs_.get();
    account_dialogs_ = std::make_unique<AccountDialogs>(main_form_, *this, AccountRegistration(),
                                                        exe_info_.nGMNum);
    connect(account_dialogs_->FrmNewAccount(), &TFrmNewAccount::RegistrationStarted, this,
            [this](const QString& account) { FNewAccount = account; });
    return account_dialogs_.get();
}

void TuClientApp::ShowAccountDialog(AccountDialog* dialog) {
    if (!dialog)
        return;
    dialog->adjustSize();  // its fixed size, before it is centred
    CentreDialog(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TuClientApp::ShowNewAccount() {
    AccountDialogs* dialogs = Dialogs();
    if (!dialogs)
        return;
    dialogs->FrmNewAccount()->Initializa(server_info_.get());
    ShowAccountDialog(dialogs->FrmNewAccount());
}

void TuClientApp::ShowPhoneRegAccount() {
    if (AccountDialogs* dialogs = Dialogs())
        ShowAccountDialog(dialogs->FrmPhoneRegAccount());
}

void TuClientApp::ShowChangePassword() {
    AccountDialogs* dialogs = Dialogs();
    if (!dialogs)
        return;
    dialogs->FRMChangePWD()->Initializa();
    ShowAccountDialog(dialogs->FRMChangePWD());
}

void TuClientApp::ShowGetBackPassword() {
    if (AccountDialogs* dialogs = Dialogs())
        ShowAccountDialog(dialogs->frmGetBackPwd());
}

TFrmNewAccount::RegisterCall TuClientApp::AccountRegistration() const {
    try {
        // Closing the launcher ends a pending request at once: it must not hold the process
        // (and its single-instance lock) until the request times out.
        return [service = platform::AccountServiceFromProfile(*environment_.profile),
                cancel = &cancel_transfers_,
                proxy = proxy_](const account::RegistrationInput& input) {
            return platform::RegisterAccount(input, service, cancel, proxy);
        };
    } catch (const std::exception& error) {
        // A profile without the service's address or key: each registration says why it failed.
        return [reason = std::string(error.what())](const account::RegistrationInput&) {
            return std::optional(account::RegistrationFailureMessage(reason));
        };
    }
}

void TuClientApp::HandleGateMessage(const gate::GateMessageText& message) {
    const std::optional<gate::AccountAnswer> answer =
        gate::AccountAnswerFor(message, *coder_, FNewAccount.toStdString());
    if (AccountDialogs* dialogs = answer ? Dialogs() : nullptr)
        dialogs->Apply(*answer, main_form_);
}

bool TuClientApp::ChangePasswdParam(const QString&, const QString&, const QString&,
                                    const QString&) {
    return false;
}

void TuClientApp::SendGetBackPassWord(const QString&, const QString&, const QString&,
                                      const QString&, const QString&, const QString&,
                                      const QString&) {}

bool TuClientApp::PhoneRegAccountParam(const QString&, const QString&, const QString&) {
    return false;
}

}  // namespace launcher::ui
