// TuClientApp: the account commands. The dialogs and their checks live in ui/account and
// core/account; the gate's answers are decided in core/gate.
#include "core/gate/account_answers.hpp"
#include "ui/account/account_dialogs.hpp"
#include "ui/app/client_app.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {

void TuClientApp::CreateAccountDialogs(TMainForm& form) {
    account_dialogs_.reset();
    account_dialogs_ = std::make_unique<AccountDialogs>(&form, *this, AccountRegistration(),
                                                        exe_info_.nGMNum);
    connect(account_dialogs_->FrmNewAccount(), &TFrmNewAccount::RegistrationStarted, this,
            [this](const QString& account) { FNewAccount = account; });
}

void TuClientApp::ShowNewAccount() {
    TFrmNewAccount* dialog = account_dialogs_ ? account_dialogs_->FrmNewAccount() : nullptr;
    if (!dialog)
        return;
    CentreDialog(dialog);
    dialog->Initializa(server_info_.get());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TuClientApp::ShowPhoneRegAccount() {
    TFrmPhoneRegAccount* dialog =
        account_dialogs_ ? account_dialogs_->FrmPhoneRegAccount() : nullptr;
    if (!dialog)
        return;
    CentreDialog(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TuClientApp::ShowChangePassword() {
    TFRMChangePWD* dialog = account_dialogs_ ? account_dialogs_->FRMChangePWD() : nullptr;
    if (!dialog)
        return;
    CentreDialog(dialog);
    dialog->Initializa();
    dialog->show();
}

void TuClientApp::ShowGetBackPassword() {
    TfrmGetBackPwd* dialog = account_dialogs_ ? account_dialogs_->frmGetBackPwd() : nullptr;
    if (!dialog)
        return;
    CentreDialog(dialog);
    dialog->show();
}

TFrmNewAccount::RegisterCall TuClientApp::AccountRegistration() const {
    return {};  // wired to the account service client once it lands
}

void TuClientApp::HandleGateMessage(const gate::GateMessageText& message) {
    const std::optional<gate::AccountAnswer> answer =
        gate::AccountAnswerFor(message, *coder_, FNewAccount.toStdString());
    if (answer && account_dialogs_)
        account_dialogs_->Apply(*answer, main_form_);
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
