/*
 * Builds the change-password form and submits it. Local checks run first; a refusal is shown and
 * nothing is sent. Otherwise the confirm button is disabled and the request goes to the account
 * operations. Only a true result reports success and closes the dialog, which runs FormClose to
 * clear the fields.
 */
#include "ui/account/change_password_dialog.hpp"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/account/account_operations.hpp"
#include "ui/app/message_box.hpp"

namespace launcher::ui {

TFRMChangePWD::TFRMChangePWD(IAccountOperations& operations, QWidget* parent)
    : AccountDialog("TFRMChangePWD", parent), operations_(operations) {
    setWindowTitle("修改密码");
    // Blocks the launcher's windows without a nested event loop in the command that shows it.
    setWindowModality(Qt::ApplicationModal);
    auto* form = new QFormLayout;
    edtID = AddEdit(*form, this, "edtID", "帐号");
    edtOld = AddEdit(*form, this, "edtOld", "旧密码", 10, true);
    edtNew = AddEdit(*form, this, "edtNew", "新密码", 10, true);
    edtNew1 = AddEdit(*form, this, "edtNew1", "确认新密码", 10, true);
    btnOK = AddButton("btnOK", "提交");
    BitBtn2 = AddButton("BitBtn2", "取消");
    PhoneCodeBtn = AddButton("PhoneCodeBtn", "验证码");
    // The code button is hidden but still passed to Arrange as the left widget of the button row.
    PhoneCodeBtn->setVisible(false);
    Arrange(form, PhoneCodeBtn, btnOK, BitBtn2);
    connect(btnOK, &QPushButton::clicked, this, &TFRMChangePWD::btnOKClick);
}

QAbstractButton* TFRMChangePWD::ConfirmButton() const {
    return btnOK;
}

void TFRMChangePWD::FormClose() {
    for (QLineEdit* edit : {edtID, edtOld, edtNew, edtNew1})
        edit->clear();
    btnOK->setEnabled(true);
    BitBtn2->setEnabled(true);
}

void TFRMChangePWD::btnOKClick() {
    if (auto refusal = account::CheckChangePassword(
            {Typed(edtID), Typed(edtOld), Typed(edtNew), Typed(edtNew1)})) {
        Refuse(*refusal);
        return;
    }
    // Stays disabled until a gate answer enables it again or the dialog closes.
    btnOK->setEnabled(false);
    // Arguments go as account, new password, repeated new password, then the old password as
    // sCode. A false result returns with the button still disabled, for a gate answer to enable
    // again.
    if (!operations_.ChangePasswdParam(edtID->text(), edtNew->text(), edtNew1->text(),
                                       edtOld->text()))
        return;
    btnOK->setEnabled(true);
    ShowMessage(this, BoxIcon::kInformation, "提示", "密码修改成功");
    PhoneCodeBtn->setEnabled(true);
    PhoneCodeBtn->setText("验证码");
    // close() on the visible dialog ends in done, so FormClose clears the four edits.
    close();
}

}  // namespace launcher::ui
