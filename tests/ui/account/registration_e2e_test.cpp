// A registration typed into the new-account dialog, sent to the local account service
// (launcherctl serve --account) by the real HTTP client.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include "core/account/registration.hpp"
#include "core/profile/profile.hpp"
#include "platform/http/account_client.hpp"
#include "presenter_capture.hpp"
#include "support/serve_process.hpp"
#include "ui/account/new_account_dialog.hpp"

namespace launcher::ui {
namespace {

// Port 0 lets the system pick a free port, which ListeningPort reads back; the service URL,
// signing key from the embedded profile and empty last argument make up the AccountService the
// dialog's callback passes to RegisterAccount.
TEST(RegistrationEndToEnd, NewAccountThenTheSameAccountAgain) {
    ::launcher::testing::ServeProcess serve(LAUNCHERCTL, {"serve", "--account", "127.0.0.1:0"});
    const int port = ::launcher::testing::ListeningPort(serve);
    ASSERT_GT(port, 0);
    const platform::AccountService service{"http://127.0.0.1:" + std::to_string(port) + "/user/reg",
                                           account::SigningKey(profile::Profile::Embedded()), ""};
    TFrmNewAccount dialog(
        [&service](const account::RegistrationInput& input) {
            return platform::RegisterAccount(input, service);
        },
        0);
    testing::PresenterCapture boxes;

    // Account and passwords go in as key clicks, so they pass the dialog's filters; the password
    // holds &, =, + and % to check they reach the service intact. Return in edPwd1 confirms. The
    // first round must succeed and close the dialog; the second, with the same account, is refused
    // with an error icon, stays open and focuses edID.
    const auto register_once = [&] {
        dialog.show();
        QTest::keyClicks(dialog.findChild<QLineEdit*>("edID"), "player01");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("edPwd"), "p&ss=w+d%1");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("edPwd1"), "p&ss=w+d%1");
        // Typed through an input method: key clicks carry ASCII only.
        dialog.findChild<QLineEdit*>("edQ1")->insert("最喜欢的颜色");
        QTest::keyClick(dialog.findChild<QLineEdit*>("edPwd1"), Qt::Key_Return);
    };
    register_once();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "注册成功。");
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::kInformation);
    EXPECT_EQ(boxes.shown[0].caption, "提示");
    EXPECT_FALSE(dialog.isVisible());

    register_once();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "注册失败，用户已存在");
    EXPECT_EQ(boxes.shown[1].icon, BoxIcon::kError);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>("edID"));
    dialog.close();

    // The service's log names the account and never the password.
    serve.Stop(SIGTERM);
    std::string log;
    // Collects the service's output line by line; an empty line from ReadLine ends the loop.
    for (std::string line = serve.ReadLine(); !line.empty(); line = serve.ReadLine())
        log += line + "\n";
    EXPECT_NE(log.find("player01"), std::string::npos) << log;
    EXPECT_EQ(log.find("p&ss"), std::string::npos) << log;
}

}  // namespace
}  // namespace launcher::ui
