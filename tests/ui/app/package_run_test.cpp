// The controller while package runs are open: the game cannot be started, and a repair asks
// first and waits for the run under way.
#include <QTest>

#include <algorithm>

#include "ui/app/client_app_fixture.hpp"
#include "ui/app/message_box.hpp"

namespace launcher::ui {
namespace {

TEST_F(ClientAppTest, StartStaysOffWhilePackagesAreWrittenAndRepairWaitsItsTurn) {
    CatalogueServer server;
    PrivateHome home(folder_.path());
    auto controller = MakeController(testing::DemoRecord("t20", server.Url("/mod-slow")));
    QAbstractButton& start = *form_.findChild<TuStartBtton*>();
    std::vector<std::string> questions;
    bool answer = false;
    SetMessagePresenter([&](const MessageBoxRequest& request) {
        questions.push_back(request.text.toStdString());
        return answer;
    });
    const auto count = [this](const std::string& text) {
        const auto texts = Texts();
        return std::count(texts.begin(), texts.end(), text);
    };

    controller->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->CheckVer(); }, 60000));
    ASSERT_TRUE(WaitForTree());
    controller->SetLoginButtonsEnabled(true);  // the gate link is ready
    EXPECT_FALSE(start.isEnabled());           // the start-up package run is still open
    controller->StartGame();
    EXPECT_EQ(count("客户端正在更新，请等待更新完成"), 1);

    controller->Repair();  // declined: nothing happens
    EXPECT_EQ(questions, std::vector<std::string>{"确定要重新下载完整客户端吗？"});
    answer = true;
    controller->Repair();
    EXPECT_EQ(count("当前更新结束后将开始修复客户端"), 1);
    QTest::qWait(300);  // the run's status line is redrawn every 30 ms meanwhile
    EXPECT_TRUE(form_.findChild<TuInfLable*>()->text().endsWith("；当前更新结束后将开始修复客户端"))
        << form_.findChild<TuInfLable*>()->text().toStdString();

    // The start-up run fails, the repair runs after it and fails as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("更新失败：mod_tarn.zip") == 1; }, 60000));
    EXPECT_FALSE(start.isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("更新失败：mod_tarn.zip") == 2; }, 60000));
    EXPECT_TRUE(start.isEnabled());
    EXPECT_EQ(count("无法检查客户端版本，下次启动时将再次检查"), 2);
    SetMessagePresenter({});
}

// Pressed before any catalogue arrived, the repair waits for one: then the start-up update runs
// as after a first catalogue, and the repair after it. The game cannot be started while the
// repair waits.
TEST_F(ClientAppTest, ARepairAskedForBeforeTheCatalogueWaitsForIt) {
    CatalogueServer server;
    PrivateHome home(folder_.path());
    auto controller = MakeController(testing::DemoRecord("t21", server.Url("/mod-later")),
                                      TuClientApp::RestOfWindow::kNow,
                                      {std::chrono::milliseconds(300)});
    QAbstractButton& start = *form_.findChild<TuStartBtton*>();
    SetMessagePresenter([](const MessageBoxRequest&) { return true; });
    const auto count = [this](const std::string& text) {
        const auto texts = Texts();
        return std::count(texts.begin(), texts.end(), text);
    };

    controller->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("获取登陆器列表失败..."); }, 60000));
    controller->SetLoginButtonsEnabled(true);
    controller->Repair();
    EXPECT_EQ(count("获取服务器列表后将开始修复客户端"), 1);
    EXPECT_FALSE(start.isEnabled());
    EXPECT_EQ(count("更新失败：mod_tarn.zip"), 0) << "no repair without a package address";

    server.later_published = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("更新失败：mod_tarn.zip") == 2; }, 60000));
    controller->SetLoginButtonsEnabled(true);  // a gate answered
    EXPECT_TRUE(start.isEnabled());
    SetMessagePresenter({});
}

// While the launcher fetches its newer self the game cannot start; a failed fetch frees it.
TEST_F(ClientAppTest, StartStaysOffWhileTheLauncherUpdatesItself) {
    CatalogueServer server;
    PrivateHome home(folder_.path());
    auto controller = MakeController(testing::DemoRecord("t22", server.Url("/mod-self")));
    QAbstractButton& start = *form_.findChild<TuStartBtton*>();
    const auto shown = [this](const std::string& text) {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    bool off_while_fetching = false;
    QObject::connect(controller.get(), &TuClientApp::StatusPrinted,
                     [&](TMessageType, const QString& text) {
                         if (text == "开始下载登陆器...") {
                             controller->SetLoginButtonsEnabled(true);  // the gate is ready
                             off_while_fetching = !start.isEnabled();
                         }
                     });
    controller->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("登陆器更新失败：launcher"); }, 60000));
    EXPECT_TRUE(off_while_fetching);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("更新失败：mod_tarn.zip"); }, 60000));
    controller->SetLoginButtonsEnabled(true);  // a gate answered
    EXPECT_TRUE(start.isEnabled());
}

}  // namespace
}  // namespace launcher::ui
