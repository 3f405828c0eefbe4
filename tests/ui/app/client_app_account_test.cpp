// The controller's account commands and its handling of the gate's account answers.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTemporaryDir>

#include "support/configured_launcher.hpp"
#include "ui/account/account_dialogs.hpp"
#include "ui/account/presenter_capture.hpp"
#include "ui/app/client_app.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {
namespace {

class ClientAppAccountTest : public ::testing::Test {
  protected:
    ClientAppAccountTest() {
        form_.BuildDefaultLayout("test");
        const std::filesystem::path file =
            std::filesystem::path(folder_.path().toStdString()) / "launcher";
        ::launcher::testing::WriteConfiguredLauncher(
            file, ::launcher::testing::DemoRecord("acct", "local"));
        controller_ = std::make_unique<TuClientApp>(TuClientApp::Environment{
            file, folder_.path().toStdString(), &profile::Profile::Embedded()});
        controller_->SetMainForm(&form_);
    }

    // A gate payload as the link hands it on: the encoded header and the body.
    gate::GateMessageText Answer(std::uint16_t ident, std::int32_t recog) {
        gate::TDefaultMessage message;
        message.Ident = ident;
        message.Recog = recog;
        return {controller_->Coder().EncodeMessage(message), ""};
    }

    QTemporaryDir folder_;
    TMainForm form_;
    std::unique_ptr<TuClientApp> controller_;
    testing::PresenterCapture boxes_;
};

TEST_F(ClientAppAccountTest, CommandsShowTheDialogsCentredWithTheirModality) {
    AccountDialogs& dialogs = *controller_->Dialogs();
    form_.setGeometry(100, 100, 600, 400);
    controller_->ShowNewAccount();
    controller_->ShowChangePassword();
    controller_->ShowGetBackPassword();
    controller_->ShowPhoneRegAccount();
    for (QDialog* dialog : {static_cast<QDialog*>(dialogs.FrmNewAccount()),
                            static_cast<QDialog*>(dialogs.FRMChangePWD()),
                            static_cast<QDialog*>(dialogs.frmGetBackPwd()),
                            static_cast<QDialog*>(dialogs.FrmPhoneRegAccount())}) {
        EXPECT_TRUE(dialog->isVisible()) << dialog->objectName().toStdString();
        EXPECT_EQ(dialog->pos(),
                  QPoint(100 + (600 - dialog->width()) / 2, 100 + (400 - dialog->height()) / 2))
            << dialog->objectName().toStdString();
        dialog->close();
    }
}

TEST_F(ClientAppAccountTest, GateAnswersCloseTheDialogAndNameThePendingAccount) {
    AccountDialogs& dialogs = *controller_->Dialogs();
    controller_->ShowChangePassword();
    const gate::GateMessageText changed = Answer(506, 0);
    ASSERT_EQ(changed.header.size(), 44u);  // exactly a header, no body
    controller_->HandleGateMessage(changed);
    EXPECT_FALSE(dialogs.FRMChangePWD()->isVisible());

    controller_->HandleGateMessage(Answer(504, 0));  // the dialog is not open
    emit dialogs.FrmNewAccount()->RegistrationStarted("player01");
    controller_->HandleGateMessage(Answer(505, 0));
    controller_->HandleGateMessage(Answer(503, 0));  // not an account answer
    ASSERT_EQ(boxes_.shown.size(), 3u);
    EXPECT_EQ(boxes_.shown[0].text, "密码修改成功。");
    EXPECT_EQ(boxes_.shown[0].parent, &form_);
    EXPECT_TRUE(boxes_.shown[1].text.startsWith("您的帐号创建成功。"));
    EXPECT_EQ(boxes_.shown[2].text,
              "帐号 \"player01\" 已被其他的玩家使用了。\r请选择其它帐号名注册。");
}

TEST_F(ClientAppAccountTest, GateOperationsSendNothing) {
    EXPECT_FALSE(controller_->ChangePasswdParam("a", "b", "b", "c"));
    EXPECT_FALSE(controller_->PhoneRegAccountParam("13800138000", "1234", "pw"));
    controller_->SendGetBackPassWord("a", "b", "c", "d", "e", "f", "g");
    EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
}  // namespace launcher::ui
