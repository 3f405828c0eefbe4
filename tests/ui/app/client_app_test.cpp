#include "ui/app/client_app.hpp"

#include <QTimer>

#include "ui/account/account_dialogs.hpp"
#include "ui/app/client_app_fixture.hpp"
#include "ui/app/setting_dialog.hpp"
#include "ui/skin/web_browser.hpp"

namespace launcher::ui {
namespace {

constexpr char kFetching[] = "正在获取服务器列表信息...";

TEST_F(ClientAppTest, MainAddressFillsTheTreeFromTheServerList) {
    CatalogueServer server;
    auto controller = MakeController(testing::DemoRecord("t1", server.Url("/mod")));
    ASSERT_TRUE(controller->CheckServerInfo());
    ASSERT_TRUE(WaitForTree());
    // Groups keep document order; each group's servers come last first; state 5 is not listed.
    EXPECT_EQ(ServerNodes(), (std::vector<std::string>{"二区", "一区-畅通", "四区-新服"}));
    EXPECT_EQ(Tree().topLevelItem(0)->text(0).toStdString(), "电信区");
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"正在获取服务器列表信息...", "开始请求服务器列表信息",
                                        "更新登陆器列表完成...", "服务器列表信息获取完毕"}));
    EXPECT_EQ(Tree().currentItem()->text(0).toStdString(), "二区");  // remembered ID 0: first
    EXPECT_TRUE(controller->TakeConnectPending());
    EXPECT_FALSE(controller->TakeConnectPending());
}

TEST_F(ClientAppTest, FallsBackToTheBackupAddresses) {
    CatalogueServer server;
    const LoopbackPort refused(LoopbackPort::kRefused);
    const std::string down = refused.Url();
    struct Case {
        config::TExecutableStructure record;
        bool result;
        std::vector<std::string> first_texts;
    } cases[] = {
        {testing::DemoRecord("t2", down, server.Url("/mod")),
         true,
         {kFetching, "获取主服务器列表信息失败,正在尝试获取1号备用列表", "开始请求服务器列表信息"}},
        {testing::DemoRecord("t3", down, down, down),
         false,
         {kFetching, "获取主服务器列表信息失败,正在尝试获取1号备用列表",
          "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表", "无法获取服务器列表...",
          "获取登陆器列表失败..."}},
        // A proxy's error page in place of the document: the backup is tried.
        {testing::DemoRecord("t4", server.Url("/html"), server.Url("/mod")),
         true,
         {kFetching, "获取主服务器列表信息失败,正在尝试获取1号备用列表", "开始请求服务器列表信息"}},
        // A document that names no server list fails after a working fetch.
        {testing::DemoRecord("t5", server.Url("/mod-empty")),
         false,
         {kFetching, "获取登陆器列表失败..."}},
    };
    for (const Case& c : cases) {
        statuses_.clear();
        auto controller = MakeController(c.record);
        EXPECT_EQ(controller->CheckServerInfo(), c.result) << c.record.Title;
        const std::vector<std::string> texts = Texts();
        ASSERT_GE(texts.size(), c.first_texts.size()) << c.record.Title;
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + c.first_texts.size()),
                  c.first_texts)
            << c.record.Title;
        if (!c.result) {
            EXPECT_EQ(statuses_.back().first, TMessageType::mtError);
        }
    }
}

TEST_F(ClientAppTest, LocalModeListsTheTestServersEachTime) {
    auto controller = MakeController(testing::DemoRecord("t6", "local"));
    EXPECT_TRUE(controller->CheckServerInfo());
    EXPECT_TRUE(controller->CheckServerInfo());
    const std::vector<std::string> nodes = ServerNodes();
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(nodes[0], "本地测试(127.0.0.1:7000)");
    EXPECT_EQ(nodes[3], "本地测试(127.0.0.1:7000)");
    EXPECT_EQ(controller->ServerInfo().ResFolder(), "VeskResource\\");
}

TEST_F(ClientAppTest, EachCatalogueLoadShowsTheNewsPageAgain) {
    CatalogueServer server;
    auto* browser = new TuWebBrowser(&form_);
    browser->SetPublished("OpenUrl", skin::Value::Utf8Text(server.Url("/srv")), SkinContext{});
    QSignalSpy loaded(browser, &TuWebBrowser::PageLoaded);
    auto controller = MakeController(testing::DemoRecord("news", "local"));
    ASSERT_TRUE(loaded.wait(30000));  // shown with the window
    for (int load = 1; load <= 2; ++load) {
        browser->clear();
        ASSERT_TRUE(controller->CheckServerInfo());
        ASSERT_TRUE(loaded.wait(30000)) << "load " << load;
        EXPECT_TRUE(browser->toPlainText().contains("serverGroup")) << "load " << load;
    }
}

// The dialogs and the news page wait until the window is on screen; a dialog asked for before
// that is built at once, and nothing is built or fetched twice.
TEST_F(ClientAppTest, WhatTheFirstPaintDoesNotNeedIsBuiltLaterAndOnce) {
    CatalogueServer server;
    auto* browser = new TuWebBrowser(&form_);
    browser->SetPublished("OpenUrl", skin::Value::Utf8Text(server.Url("/srv")), SkinContext{});
    QSignalSpy loaded(browser, &TuWebBrowser::PageLoaded);
    auto controller = MakeController(testing::DemoRecord("later", "local"),
                                     TuClientApp::RestOfWindow::kAfterFirstPaint);
    QSignalSpy made(controller.get(), &TuClientApp::SettingDialogMade);
    QSignalSpy rest(controller.get(), &TuClientApp::RestOfWindowBuilt);
    // Account dialogs and settings dialogs over the window.
    const auto built = [this] {
        return std::to_string(form_.findChildren<AccountDialog*>().size()) + " " +
               std::to_string(form_.findChildren<TFrmSetting*>().size());
    };
    EXPECT_EQ(built(), "0 0");
    EXPECT_FALSE(loaded.wait(300));

    controller->ShowChangePassword();  // a click before the window was on screen
    EXPECT_TRUE(controller->Dialogs()->FRMChangePWD()->isVisible());
    controller->Dialogs()->FRMChangePWD()->close();
    QTimer::singleShot(0, [this] { form_.findChild<TFrmSetting*>()->reject(); });
    controller->ShowGameSetting();
    EXPECT_EQ(built(), "4 1");

    for (int call = 1; call <= 2; ++call) {
        controller->BuildRestOfWindow();
        EXPECT_EQ(built(), "4 1") << "call " << call;
        EXPECT_EQ(loaded.wait(call == 1 ? 5000 : 300), call == 1) << "call " << call;
    }
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(rest.size(), 1);  // what else waits for it comes once
}

TEST_F(ClientAppTest, RememberedServerSelectsTheLastMatch) {
    CatalogueServer server;
    WriteSettings("t7", "[Client]\r\nResolution=8\r\nSID=2\r\n");
    auto controller = MakeController(testing::DemoRecord("t7", server.Url("/mod")));
    ASSERT_TRUE(controller->CheckServerInfo());
    ASSERT_TRUE(WaitForTree());
    // Both servers of the first group carry ID 2; in the tree "一区" comes after "二区".
    EXPECT_EQ(Tree().currentItem()->text(0).toStdString(), "一区-畅通");
}

TEST_F(ClientAppTest, PrintWritesEveryStatusLabelInItsColour) {
    auto controller = MakeController(testing::DemoRecord("t8", "local"));
    auto* second = new TuInfLable(&form_);
    controller->Print(TMessageType::mtError, "坏");
    for (TuInfLable* label : form_.findChildren<TuInfLable*>()) {
        EXPECT_EQ(label->text(), "坏");
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    controller->Print(TMessageType::mtWaringin, "警告");
    EXPECT_EQ(second->palette().color(QPalette::WindowText), QColor(255, 255, 0));
}

TEST_F(ClientAppTest, LoginModeSwitchShowsThePhoneButtonOnlyWhenOff) {
    auto* exchange = new TLoginExchange(&form_);
    auto* phone = new TuPhoneBtn(&form_);
    auto controller = MakeController(testing::DemoRecord("t10", "local"));
    SetApplication(controller.get());
    form_.show();
    exchange->click();
    EXPECT_FALSE(phone->isVisible());
    exchange->click();
    EXPECT_TRUE(phone->isVisible());
    SetApplication(nullptr);
}

// Where the controller works with one control of a class, it takes the one made last, also
// when a skin stacked that one under the others.
TEST_F(ClientAppTest, TheControlMadeLastOfAClassIsTheOneBound) {
    WriteSettings("t12", "[Client]\r\nResolution=8\r\nAccount=hero\r\n");
    TuTreeView& built_in_tree = Tree();
    auto* first_account = new TuIDEdit(&form_);
    auto* account = new TuIDEdit(&form_);
    auto* panel = new TuPanelForm(&form_);
    auto* tree = new TuTreeView(panel);
    panel->lower();
    auto controller = MakeController(testing::DemoRecord("t12", "local"));
    ASSERT_TRUE(controller->CheckServerInfo());
    EXPECT_GT(tree->topLevelItemCount(), 0);
    EXPECT_EQ(built_in_tree.topLevelItemCount(), 0);
    controller->Open();
    EXPECT_EQ(account->text(), "hero");
    EXPECT_EQ(first_account->text(), "");
}

TEST_F(ClientAppTest, PageButtonsRecordTheirAddressesByKindAndCustomOnesNone) {
    const struct {
        const char* kind;
        const char* url;
    } buttons[] = {{"ukHomePage", "http://127.0.0.1:1/home"},
                   {"ukPayPage", "http://127.0.0.1:1/pay"},
                   {"ukCustom", "http://127.0.0.1:1/custom"},
                   {"ukContactPage", "http://127.0.0.1:1/contact"}};
    for (const auto& b : buttons) {
        auto* button = new TuURLButton(&form_);
        button->SetPublished("URLKind", skin::Value::Ident(b.kind), {});
        button->SetPublished("URL", skin::Value::Utf8Text(b.url), {});
    }
    auto controller = MakeController(testing::DemoRecord("t11", "local"));
    EXPECT_EQ(controller->sHomePage(), "http://127.0.0.1:1/home");
    EXPECT_EQ(controller->sPayPage(), "http://127.0.0.1:1/pay");
    EXPECT_EQ(controller->sContactPage(), "http://127.0.0.1:1/contact");
}

TEST_F(ClientAppTest, ResolutionChoiceIsSavedWhenTheControllerEnds) {
    WriteSettings("t9", "[客户端]\r\n分辨率=10\r\n窗口化=1\r\n");
    {
        auto controller = MakeController(testing::DemoRecord("t9", "local"));
        auto* box = new TuResolutionCombobox(&form_);
        controller->SetMainForm(&form_);
        controller->LoadSettings();
        EXPECT_TRUE(controller->Settings().full_screen);  // the older section, not inverted
        controller->LoadResolutionList();
        EXPECT_EQ(box->currentText(), "1024x768");  // 10 is outside the list
        box->setCurrentIndex(1);
        EXPECT_EQ(controller->Settings().g_sResolution, "1600x1024");
    }
    std::ifstream file(folder_.path().toStdString() + "//t9.ini");
    const std::string saved{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(saved.find("[Client]\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Resolution=1\r\n"), std::string::npos);
}

// The window's box and the settings dialog show one resolution: a choice in either shows in the
// other, is what the game receives, outlives the server list's arrival and the next start.
TEST_F(ClientAppTest, OneResolutionInTheBoxTheDialogTheGameAndTheNextStart) {
    CatalogueServer server;
    const auto record = testing::DemoRecord("t21", server.Url("/mod"));
    auto* box = new TuResolutionCombobox(&form_);
    TFrmSetting dialog(&form_);
    auto* sizes = dialog.findChild<QComboBox*>("cbbScreenSize");
    const auto show_dialog = [&](TuClientApp& controller, const QString& choose) {
        QString shown;
        controller.SetSettingDialog(&dialog);
        QTimer::singleShot(0, [&] {
            shown = sizes->currentText();
            if (choose.isEmpty()) {
                dialog.reject();
            } else {
                sizes->setCurrentText(choose);
                dialog.accept();
            }
        });
        controller.ShowGameSetting();
        return shown;
    };
    const auto game_receives = [](const settings::SettingsValues& values) {
        return QString("%1 %2x%3")
            .arg(QString::fromStdString(values.g_sResolution))
            .arg(values.screen_width)
            .arg(values.screen_height);
    };
    {
        auto controller = MakeController(record);
        controller->LoadResolutionList();
        EXPECT_EQ(show_dialog(*controller, "1366x768"), "1024x768");
        EXPECT_EQ(box->currentText(), "1366x768");
        EXPECT_EQ(game_receives(controller->Settings()), "1366x768 1366x768");

        box->setCurrentText("1280x800");
        EXPECT_EQ(show_dialog(*controller, ""), "1280x800");
        // The settings file is read again with the server list: the choice stays.
        ASSERT_TRUE(controller->CheckServerInfo());
        ASSERT_TRUE(WaitForTree());
        EXPECT_EQ(box->currentText(), "1280x800");
        EXPECT_EQ(game_receives(controller->Settings()), "1280x800 1280x800");
    }
    auto next = MakeController(record);
    next->LoadResolutionList();
    EXPECT_EQ(box->currentText(), "1280x800");
    EXPECT_EQ(show_dialog(*next, ""), "1280x800");
    EXPECT_EQ(game_receives(next->Settings()), "1280x800 1280x800");
}

}  // namespace
}  // namespace launcher::ui
