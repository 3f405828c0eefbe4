/*
 * Builds the password-retrieval form with seven edits and checks them locally before sending. The
 * request returns nothing here, so after a passed check the confirm button stays disabled. It is
 * enabled again only by a gate answer or by FormClose when the dialog closes.
 */
#include "ui/account/get_back_password_dialog.hpp"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/account/account_operations.hpp"

namespace launcher::ui {

TfrmGetBackPwd::TfrmGetBackPwd(IAccountOperations& operations, QWidget* parent)
    : AccountDialog("TfrmGetBackPwd", parent), operations_(operations) {
    setWindowTitle("找回密码");
    // Blocks the launcher's windows without a nested event loop in the command that shows it.
    setWindowModality(Qt::ApplicationModal);
    auto* form = new QFormLayout;
    edtID = AddEdit(*form, this, "edtID", "帐号");
    edBtd = AddEdit(*form, this, "edBtd", "生日");
    edQ1 = AddEdit(*form, this, "edQ1", "问题一");
    edA1 = AddEdit(*form, this, "edA1", "答案一");
    edQ2 = AddEdit(*form, this, "edQ2", "问题二");
    edA2 = AddEdit(*form, this, "edA2", "答案二");
    edPwd = AddEdit(*form, this, "edPwd", "新的密码");
    btnOK = AddButton("btnOK", "提交");
    BitBtn2 = AddButton("BitBtn2", "取消");
    // With no left widget, the button row holds only the stretch, the submit button and the cancel
    // button.
    Arrange(form, nullptr, btnOK, BitBtn2);
    connect(btnOK, &QPushButton::clicked, this, &TfrmGetBackPwd::btnOKClick);
}

QAbstractButton* TfrmGetBackPwd::ConfirmButton() const {
    return btnOK;
}

void TfrmGetBackPwd::FormClose() {
    // The answers and the new password are cleared too, so a reopened dialog starts empty.
    for (QLineEdit* edit : {edtID, edBtd, edQ1, edA1, edQ2, edA2, edPwd})
        edit->clear();
    btnOK->setEnabled(true);
    BitBtn2->setEnabled(true);
}

void TfrmGetBackPwd::btnOKClick() {
    if (auto refusal =
            account::CheckGetBackPassword({Typed(edtID), Typed(edBtd), Typed(edQ1), Typed(edA1),
                                           Typed(edQ2), Typed(edA2), Typed(edPwd)})) {
        Refuse(*refusal);
        return;
    }
    // Stays disabled until a gate answer enables it again or the dialog closes.
    btnOK->setEnabled(false);
    // The argument order differs from the form: account, new password, both question and answer
    // pairs, and the birthday last.
    operations_.SendGetBackPassWord(edtID->text(), edPwd->text(), edQ1->text(), edA1->text(),
                                    edQ2->text(), edA2->text(), edBtd->text());
}

}  // namespace launcher::ui
