/*
 * Builds the phone registration dialog: a group holding phone number, code and password fields, a
 * send button, and a hidden test button with confirm and cancel buttons laid out by the base
 * class. Confirming checks the typed number and code first; only if that passes is the
 * registration handed to the account operations.
 */
#include "ui/account/phone_reg_dialog.hpp"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/account/account_operations.hpp"

namespace launcher::ui {

TFrmPhoneRegAccount::TFrmPhoneRegAccount(IAccountOperations& operations, QWidget* parent)
    : AccountDialog("TFrmPhoneRegAccount", parent), operations_(operations) {
    setWindowTitle("手机账号注册");
    auto* group = new QGroupBox("注册账号", this);
    auto* form = new QFormLayout(group);
    edID = AddEdit(*form, group, "edID", "手机号", 20);
    edPwd = AddEdit(*form, group, "edPwd", "验证码", 10);
    EditPasswd = AddEdit(*form, group, "EditPasswd", "设置密码", 32, true);
    QPushButton* send = AddButton("SendRegPhoneBtn", "发送");
    send->setToolTip(send->text());
    form->addRow(send);
    sbOK = AddButton("sbOK", "确定");
    QPushButton* test = AddButton("Button1", "测试");
    test->setVisible(false);
    auto* body = new QVBoxLayout;
    body->addWidget(group);
    Arrange(body, test, sbOK, AddButton("BtnCancel", "取消"));
    connect(sbOK, &QPushButton::clicked, this, &TFrmPhoneRegAccount::sbOKClick);
}

QAbstractButton* TFrmPhoneRegAccount::ConfirmButton() const {
    return sbOK;
}

void TFrmPhoneRegAccount::sbOKClick() {
    // Only the phone number and code go into the check; the password field is passed on unchecked.
    if (auto refusal = account::CheckPhoneRegistration({Typed(edID), Typed(edPwd)})) {
        Refuse(*refusal);
        return;
    }
    // A false result skips close(), so the dialog stays open with its entries kept.
    if (operations_.PhoneRegAccountParam(edID->text(), edPwd->text(), EditPasswd->text()))
        close();
}

}  // namespace launcher::ui
