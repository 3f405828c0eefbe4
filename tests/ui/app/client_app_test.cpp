#include "ui/app/client_app.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "support/configured_launcher.hpp"
#include "ui/app/qt_translations.hpp"
#include "ui/app/setting_dialog.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {
namespace {

namespace fs = std::filesystem;

const char kModInfo[] = R"({"resVer":"1","modData":[{"srvlist":"SRVLIST","winURL":"x"}]})";
const char kServerList[] = R"({"srvRoot":"example.test","custom":{},
  "serverGroup":[{"tag":1,"name":"电信区"},{"tag":2,"name":"网通区"}],
  "serverData":[{"tag":1,"srvid":"2","srvname":"一区","srvip":"127.0.0.1","port":7000,"state":2},
                {"tag":1,"srvid":"2","srvname":"二区","srvip":"127.0.0.1","port":7001,"state":0},
                {"tag":2,"srvid":"5","srvname":"三区","srvip":"127.0.0.1","port":7002,"state":5},
                {"tag":2,"srvid":"6","srvname":"四区","srvip":"127.0.0.1","port":"7003","state":"1"}]})";

// Stands in for the desktop's handler of the schemes it is registered for.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> opened;
  public slots:
    void Open(const QUrl& url) { opened.push_back(url); }
};

// A display that reports these modes.
class FakeModes : public platform::DisplayModeSource {
  public:
    explicit FakeModes(std::vector<settings::DisplayMode> modes) : modes_(std::move(modes)) {}
    std::vector<settings::DisplayMode> Modes() const override { return modes_; }

  private:
    std::vector<settings::DisplayMode> modes_;
};

// Catalogue documents on 127.0.0.1: /mod names /srv as its server list, /mod-empty names none.
class CatalogueServer {
public:
    CatalogueServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        const std::string srvlist = Url("/srv");
        std::string mod = kModInfo;
        mod.replace(mod.find("SRVLIST"), 7, srvlist);
        server_.Get("/mod", [mod](const httplib::Request&, httplib::Response& res) {
            res.set_content(mod, "application/json");
        });
        server_.Get("/mod-empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"modData":[{"srvlist":""}]})", "application/json");
        });
        server_.Get("/srv", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kServerList, "application/json; charset=utf-8");
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CatalogueServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// A port that is bound but never listens: connecting to it is refused.
class RefusedPort {
public:
    RefusedPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~RefusedPort() { ::close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mod"; }

private:
    int fd_;
    int port_ = 0;
};

class ClientAppTest : public ::testing::Test {
protected:
    ClientAppTest() { form_.BuildDefaultLayout("test"); }

    std::unique_ptr<TuClientApp> MakeController(const config::TExecutableStructure& record) {
        const fs::path file = fs::path(folder_.path().toStdString()) / "launcher";
        testing::WriteConfiguredLauncher(file, record);
        auto controller = std::make_unique<TuClientApp>(TuClientApp::Environment{
            file, folder_.path().toStdString(), &profile::Profile::Embedded()});
        controller->SetMainForm(&form_);
        connect_statuses(*controller);
        return controller;
    }
    void connect_statuses(TuClientApp& controller) {
        QObject::connect(&controller, &TuClientApp::StatusPrinted,
                         [this](TMessageType kind, const QString& text) {
                             statuses_.push_back({kind, text.toStdString()});
                         });
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& [kind, text] : statuses_) out.push_back(text);
        return out;
    }
    TuTreeView& Tree() { return *form_.findChild<TuTreeView*>(); }
    std::vector<std::string> ServerNodes() {
        std::vector<std::string> out;
        for (int g = 0; g < Tree().topLevelItemCount(); ++g) {
            for (int s = 0; s < Tree().topLevelItem(g)->childCount(); ++s) {
                out.push_back(Tree().topLevelItem(g)->child(s)->text(0).toStdString());
            }
        }
        return out;
    }
    bool WaitForTree() {
        return QTest::qWaitFor([this] { return Tree().topLevelItemCount() > 0; }, 5000);
    }
    void WriteSettings(const std::string& title, const std::string& content) {
        std::ofstream(folder_.path().toStdString() + "//" + title + ".ini") << content;
    }

    QTemporaryDir folder_;
    TMainForm form_;
    std::vector<std::pair<TMessageType, std::string>> statuses_;
};

TEST_F(ClientAppTest, MainAddressFillsTheTreeFromTheServerList) {
    CatalogueServer server;
    auto controller = MakeController(testing::DemoRecord("t1", server.Url("/mod")));
    ASSERT_TRUE(controller->CheckServerInfo());
    ASSERT_TRUE(WaitForTree());
    // Groups keep document order; each group's servers come last first; state 5 is not listed.
    EXPECT_EQ(ServerNodes(), (std::vector<std::string>{"二区", "一区-畅通", "四区-新服"}));
    EXPECT_EQ(Tree().topLevelItem(0)->text(0).toStdString(), "电信区");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"开始请求服务器列表信息", "更新登陆器列表完成...",
                                                 "服务器列表信息获取完毕"}));
    EXPECT_EQ(Tree().currentItem()->text(0).toStdString(), "二区");  // remembered ID 0: first
    EXPECT_TRUE(controller->TakeConnectPending());
    EXPECT_FALSE(controller->TakeConnectPending());
}

TEST_F(ClientAppTest, FallsBackToTheBackupAddresses) {
    CatalogueServer server;
    const RefusedPort refused;
    const std::string down = refused.Url();
    struct Case {
        config::TExecutableStructure record;
        bool result;
        std::vector<std::string> first_texts;
    } cases[] = {
        {testing::DemoRecord("t2", down, server.Url("/mod")), true,
         {"获取主服务器列表信息失败,正在尝试获取1号备用列表", "开始请求服务器列表信息"}},
        {testing::DemoRecord("t3", down, down, down), false,
         {"获取主服务器列表信息失败,正在尝试获取1号备用列表",
          "获取1号备用服务器列表信息失败,正在尝试获取2号备用列表", "无法获取服务器列表...",
          "获取登陆器列表失败..."}},
        // A document that names no server list fails after a working fetch.
        {testing::DemoRecord("t5", server.Url("/mod-empty")), false, {"获取登陆器列表失败..."}},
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

TEST_F(ClientAppTest, OnlyWebAddressesAreHandedToTheDesktop) {
    auto controller = MakeController(testing::DemoRecord("t12", "local"));
    UrlRecorder desktop;
    const char* schemes[] = {"http", "https", "file", "ftp", "mailto", "javascript", "smb"};
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &desktop, "Open");
    const struct {
        const char* address;
        const char* opened;  // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1:1/pay", "http://127.0.0.1:1/pay"},
        {"HTTPS://example.test/a?b=c", "https://example.test/a?b=c"},
        {"www.example.test", "http://www.example.test"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"ftp://example.test/f", nullptr},
        {"mailto:a@example.test", nullptr},
        {"javascript:alert(1)", nullptr},
        {"smb://host/share", nullptr},
        {"http://", nullptr},
    };
    for (const auto& c : cases) {
        desktop.opened.clear();
        controller->OpenURL(c.address);
        if (c.opened) {
            ASSERT_EQ(desktop.opened.size(), 1u) << c.address;
            EXPECT_EQ(desktop.opened[0].toString(), c.opened);
        } else {
            EXPECT_TRUE(desktop.opened.empty()) << c.address << " reached the desktop";
        }
    }
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(ClientAppTest, SettingDialogShowsCentredAndWideEnoughForItsCaption) {
    auto controller = MakeController(testing::DemoRecord("t13", "local"));
    form_.setGeometry(100, 80, 867, 461);
    TFrmSetting dialog(CurrentDisplayModes(FakeModes({{1024, 768}})), &form_);
    controller->SetSettingDialog(&dialog);
    QRect shown;
    QTimer::singleShot(0, [&] {
        shown = dialog.geometry();
        dialog.reject();
    });
    controller->ShowGameSetting();
    EXPECT_EQ(dialog.windowTitle(), "游戏设置");
    EXPECT_GE(shown.width(), dialog.fontMetrics().horizontalAdvance("游戏设置") + 200);
    EXPECT_LE((shown.center() - form_.geometry().center()).manhattanLength(), 2)
        << "dialog at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
        << shown.height();
}

TEST(DisplayModes, ComeFromTheSourceElseTheStandardSizesThatFit) {
    TFrmSetting listed(CurrentDisplayModes(FakeModes({{1280, 1024}, {640, 480}, {1280, 1024}})));
    auto* sizes = listed.findChild<QComboBox*>("cbbScreenSize");
    ASSERT_EQ(sizes->count(), 1);
    EXPECT_EQ(sizes->itemText(0), "1280x1024");

    const QSize screen = QGuiApplication::primaryScreen()->size();
    TFrmSetting fallback(CurrentDisplayModes(FakeModes({})));
    sizes = fallback.findChild<QComboBox*>("cbbScreenSize");
    ASSERT_GT(sizes->count(), 0);
    for (int i = 0; i < sizes->count(); ++i) {
        const QStringList size = sizes->itemText(i).split('x');
        EXPECT_LE(size[0].toInt(), screen.width()) << sizes->itemText(i).toStdString();
        EXPECT_LE(size[1].toInt(), screen.height()) << sizes->itemText(i).toStdString();
    }
}

TEST(QtTexts, StandardButtonsReadChinese) {
    QTranslator translator;
    ASSERT_TRUE(InstallQtTranslations(translator));
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith("是"))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith("否"));
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
}  // namespace launcher::ui

#include "client_app_test.moc"
