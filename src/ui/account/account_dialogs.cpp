/*
 * Creates the four account dialogs once and routes the gate's account answers to them. Each dialog
 * is held through a QPointer, which reads null once Qt has deleted the dialog with its owner. The
 * destructor and DialogOf therefore see null rather than a dangling pointer. Apply runs the
 * message and the dialog step in the order the answer asks for.
 */
#include "ui/account/account_dialogs.hpp"

#include <QAbstractButton>

#include "ui/app/message_box.hpp"
#include "ui/app/qt_text.hpp"

namespace launcher::ui {

AccountDialogs::AccountDialogs(QWidget* owner, IAccountOperations& operations,
                               TFrmNewAccount::RegisterCall register_call, std::int32_t promote_id)
    : new_account_(new TFrmNewAccount(std::move(register_call), promote_id, owner)),
      change_password_(new TFRMChangePWD(operations, owner)),
      get_back_password_(new TfrmGetBackPwd(operations, owner)),
      phone_reg_(new TFrmPhoneRegAccount(operations, owner)) {}

AccountDialogs::~AccountDialogs() {
    // The owner may have deleted them already.
    delete new_account_.data();
    delete change_password_.data();
    delete get_back_password_.data();
    delete phone_reg_.data();
}

AccountDialog* AccountDialogs::DialogOf(gate::AccountDialog dialog) const {
    switch (dialog) {
        case gate::AccountDialog::kNewAccount:
            return new_account_;
        case gate::AccountDialog::kChangePassword:
            return change_password_;
        case gate::AccountDialog::kGetBackPassword:
            return get_back_password_;
    }
    // A dialog value without a case above, such as the phone registration dialog, which this
    // switch never returns, gives null. The message then goes to message_parent and no step is
    // taken.
    return nullptr;
}

void AccountDialogs::Apply(const gate::AccountAnswer& answer, QWidget* message_parent) {
    const auto show = [&] {
        // Over the dialog it concerns while that is open, never hidden under it.
        AccountDialog* dialog = DialogOf(answer.dialog);
        ShowMessage(
            dialog && dialog->isVisible() ? dialog : message_parent,
            answer.icon == gate::AnswerIcon::kError ? BoxIcon::kError : BoxIcon::kInformation,
            Q(std::string(gate::kAccountAnswerCaption)), Q(answer.text));
    };
    // The dialog may be gone while a message box waits for the player.
    const auto step = [&] {
        // Looked up afresh through a QPointer, so a dialog deleted while show's message box was
        // open reads as null and the step is skipped.
        QPointer<AccountDialog> dialog = DialogOf(answer.dialog);
        if (!dialog)
            return;
        if (answer.step == gate::DialogStep::kClose)
            dialog->close();
        else
            dialog->ConfirmButton()->setEnabled(true);
    };
    if (answer.order == gate::StepOrder::kShowFirst) {
        show();
        step();
    } else {
        step();
        show();
    }
}

}  // namespace launcher::ui
