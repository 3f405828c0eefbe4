/*
 * Builds the new-account dialog with two tabs, runs a registration while events keep being
 * processed, and reports the reply. Only the account tab submits; the phone tab is hidden each
 * time the dialog is shown. An opening counter, raised on every non-spontaneous show, lets a reply
 * tell whether the dialog was closed and reopened while the request ran. request_running_ keeps a
 * second request from starting in that time.
 */
#include "ui/account/new_account_dialog.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "ui/app/blocking_call.hpp"
#include "ui/app/message_box.hpp"
#include "ui/app/qt_text.hpp"

namespace launcher::ui {

namespace {

// An edit with a grey hint beside it.
QWidget* WithHint(QLineEdit* edit, const char* name, const QString& hint) {
    auto* row = new QWidget(edit->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(hint, row);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::gray);
    label->setPalette(palette);
    // Reparenting moves the edit into the row widget, so the form row owns both the edit and its
    // hint label.
    edit->setParent(row);
    layout->addWidget(edit);
    layout->addWidget(label);
    return row;
}

}  // namespace

TFrmNewAccount::TFrmNewAccount(RegisterCall register_call, std::int32_t promote_id, QWidget* parent)
    : AccountDialog("TFrmNewAccount", parent),
      register_call_(std::move(register_call)),
      promote_id_(promote_id) {
    setWindowTitle("注册新帐号");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    RegPage = new QTabWidget(this);
    RegPage->setObjectName("RegPage");
    RegPage->addTab(BuildAccountPage(), "普通账号");
    RegPage->addTab(BuildPhonePage(), "手机账号");
    sbOK = AddButton("sbOK", "确定");
    BtnCancel = AddButton("BtnCancel", "取消");
    auto* body = new QVBoxLayout;
    body->addWidget(RegPage);
    Arrange(body, nullptr, sbOK, BtnCancel);
    connect(sbOK, &QPushButton::clicked, this, &TFrmNewAccount::sbOKClick);
}

QWidget* TFrmNewAccount::BuildAccountPage() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet1");
    auto* form = new QFormLayout(page);
    edID = MakeEdit(page, "edID", 20);
    // Only typed keys pass through account::IsAccountKey. Pasted text still reaches the edit and
    // is judged later by CheckNewAccount.
    KeyFilter::Install(edID, account::IsAccountKey);
    form->addRow("帐号:", WithHint(edID, "Label5", "字母开头 6-20"));
    edPwd = MakeEdit(page, "edPwd", 20, true);
    form->addRow("密码:", WithHint(edPwd, "Label6", "长度 6-20"));
    edPwd1 = AddEdit(*form, page, "edPwd1", "确认密码:", 20, true);
    edName = AddEdit(*form, page, "edName", "姓名:");
    EditNo = AddEdit(*form, page, "EditNo", "身份证号:");
    edQ1 = AddEdit(*form, page, "edQ1", "问题:");
    edA1 = AddEdit(*form, page, "edA1", "答案:");
    return page;
}

QWidget* TFrmNewAccount::BuildPhonePage() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet2");
    auto* form = new QFormLayout(page);
    QLineEdit* phone = AddEdit(*form, page, "PhoneEdID", "手机号:", 20);
    KeyFilter::Install(phone, account::IsDigitKey);
    QLineEdit* code = AddEdit(*form, page, "PhoneEditCode", "验证码:", 6);
    KeyFilter::Install(code, account::IsDigitKey);
    QLineEdit* password = AddEdit(*form, page, "EditPasswd", "设置密码:", 18, true);
    // The password row is built but kept hidden.
    form->setRowVisible(password, false);
    auto* send = new QPushButton("发送", page);
    send->setObjectName("SendRegPhoneBtn");
    send->setAutoDefault(false);
    send->setToolTip(send->text());
    form->addRow(send);
    return page;
}

void TFrmNewAccount::Initializa(catalogue::TServerInfo* AServerInfo) {
    FServerInfo = AServerInfo;
    // A request still running from an earlier opening keeps the confirm button disabled after
    // reinitializing.
    sbOK->setEnabled(!request_running_);
    BtnCancel->setEnabled(true);
}

QAbstractButton* TFrmNewAccount::ConfirmButton() const {
    return sbOK;
}

void TFrmNewAccount::showEvent(QShowEvent* event) {
    // The telephone registration has no service behind it.
    RegPage->setTabVisible(1, false);
    RegPage->setCurrentIndex(0);
    // Restoring a minimized dialog is spontaneous and does not count, so a reply arriving
    // afterwards still belongs to the current opening.
    if (!event->spontaneous())
        ++opening_;
    AccountDialog::showEvent(event);
}

// Every field is emptied, the identity number too: a shared computer must not show the last
// player's entries.
void TFrmNewAccount::FormClose() {
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->clear();
    sbOK->setEnabled(!request_running_);
    BtnCancel->setEnabled(true);
}

void TFrmNewAccount::sbOKClick() {
    // On the phone tab the confirm button does nothing.
    if (RegPage->currentIndex() == 0)
        RegisterAccount();
}

void TFrmNewAccount::RegisterAccount() {
    if (auto refusal = account::CheckNewAccount({Typed(edID), Typed(edPwd), Typed(edPwd1)})) {
        Refuse(*refusal);
        return;
    }
    // One request at a time, even across a closing and reopening: the button stays disabled
    // until the reply is handled.
    if (request_running_)
        return;
    request_running_ = true;
    sbOK->setEnabled(false);
    // Taken before the wait. If the dialog is closed and shown again meanwhile, opening_ has grown
    // by then and the reply counts as one for an earlier opening.
    const std::uint64_t opening = opening_;
    const QString account = edID->text();
    emit RegistrationStarted(account);
    // Only the account, password, question and answer are sent, with the promote id. The name, the
    // identity number and the repeated password are not sent; the repeated password is only
    // checked.
    const account::RegistrationInput input{Typed(edID), Typed(edPwd), Typed(edQ1), Typed(edA1),
                                           promote_id_};
    const std::optional<account::RegistrationMessage> reply =
        RunWhileProcessingEvents([this, &input]() -> std::optional<account::RegistrationMessage> {
            try {
                return register_call_(input);
            } catch (const std::exception& error) {
                return account::RegistrationFailureMessage(error.what());
            }
        });
    request_running_ = false;
    if (reply)
        ApplyReply(*reply, account, opening == opening_ && isVisible());
    // Re-enabled whether or not a reply came, ending the one-request hold.
    sbOK->setEnabled(true);
}

// A reply that comes after its dialog was closed is still told, naming the account it belongs
// to (the dialog may hold another name by now), and leaves alone the entries of a dialog opened
// since.
void TFrmNewAccount::ApplyReply(const account::RegistrationMessage& reply, const QString& account,
                                bool same_opening) {
    const BoxIcon icon =
        reply.icon == account::MessageIcon::kError ? BoxIcon::kError : BoxIcon::kInformation;
    // For another opening, account "abc123" and reply text T become "帐号 abc123：T", so the player
    // knows which registration it concerns.
    const QString text = same_opening ? Q(reply.text) : "帐号 " + account + "：" + Q(reply.text);
    // The box goes over this dialog while it is visible, else over the launcher window.
    ShowMessage(isVisible() ? this : parentWidget(), icon,
                Q(std::string(account::kRegistrationCaption)), text);
    if (!same_opening)
        return;
    if (reply.follow_up == account::DialogFollowUp::kFocusAccount)
        edID->setFocus();
    else if (reply.follow_up == account::DialogFollowUp::kClose)
        close();
}

}  // namespace launcher::ui
