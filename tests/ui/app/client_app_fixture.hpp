#pragma once
// The controller under test with its launcher window, and local catalogue servers on 127.0.0.1.

#include <gtest/gtest.h>
#include <httplib.h>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "support/configured_launcher.hpp"
#include "ui/app/client_app.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {
namespace fs = std::filesystem;

const char kModInfo[] = R"({"resVer":"1","modData":[{"srvlist":"SRVLIST","winURL":"x"}]})";
const char kServerList[] = R"({"srvRoot":"example.test","custom":{},
  "serverGroup":[{"tag":1,"name":"电信区"},{"tag":2,"name":"网通区"}],
  "serverData":[{"tag":1,"srvid":"2","srvname":"一区","srvip":"127.0.0.1","port":7000,"state":2},
                {"tag":1,"srvid":"2","srvname":"二区","srvip":"127.0.0.1","port":7001,"state":0},
                {"tag":2,"srvid":"5","srvname":"三区","srvip":"127.0.0.1","port":7002,"state":5},
                {"tag":2,"srvid":"6","srvname":"四区","srvip":"127.0.0.1","port":"7003","state":"1"}]})";

// Catalogue documents on 127.0.0.1: /mod names /srv as its server list, /mod-to/NAME names
// /NAME, /mod-empty names none, /mod-slow names /srv with packages under /slow/, each answered
// with a 404 after a second; /mod-later answers 404 until later_published is set, then as
// /mod-slow; /mod-self names a newer launcher under /slow/. /html is a proxy's error page; /srv-html, /srv-cut (ends before
// its announced length) and /srv-missing (404) are server lists that cannot be read.
class CatalogueServer {
  public:
    CatalogueServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        server_.Get("/mod", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(ModInfo("/srv"), "application/json");
        });
        server_.Get(
            R"(/mod-to/([\w-]+))", [this](const httplib::Request& req, httplib::Response& res) {
                res.set_content(ModInfo("/" + std::string(req.matches[1])), "application/json");
            });
        server_.Get("/mod-slow", [this](const httplib::Request&, httplib::Response& res) {
            std::string mod = ModInfo("/srv");
            res.set_content(mod.replace(mod.find(R"("x")"), 3, '"' + Url("/slow/") + '"'),
                            "application/json");
        });
        server_.Get("/mod-later", [this](const httplib::Request&, httplib::Response& res) {
            if (!later_published) {
                res.status = 404;
                return;
            }
            std::string mod = ModInfo("/srv");
            res.set_content(mod.replace(mod.find(R"("x")"), 3, '"' + Url("/slow/") + '"'),
                            "application/json");
        });
        server_.Get("/mod-self", [this](const httplib::Request&, httplib::Response& res) {
            std::string mod = ModInfo("/srv");
            mod.insert(mod.size() - 1,
                       R"(,"launcher":{"LoginVerURL":")" + Url("/slow/launcher") +
                           R"(","LoginVerFile":"launcher","LoginVerMD5":")" +
                           std::string(32, '0') + R"("})");
            res.set_content(mod, "application/json");
        });
        server_.Get(R"(/slow/.*)", [this](const httplib::Request&, httplib::Response& res) {
            ++slow_requests;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            res.status = 404;
        });
        server_.Get("/html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
        });
        server_.Get("/srv-html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>404</body></html>", "text/html");
        });
        server_.Get("/srv-cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(std::strlen(kServerList), "application/json",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write(kServerList, 20);
                                         return false;  // the connection ends here
                                     });
        });
        server_.Get("/mod-empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"modData":[{"srvlist":""}]})", "application/json");
        });
        server_.Get("/srv", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kServerList, "application/json; charset=utf-8");
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CatalogueServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::atomic<bool> later_published{false};
    std::atomic<int> slow_requests{0};  // under /slow/: packages and the launcher's own update

  private:
    std::string ModInfo(const std::string& srvlist_path) const {
        std::string mod = kModInfo;
        return mod.replace(mod.find("SRVLIST"), 7, Url(srvlist_path));
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// A port on 127.0.0.1 that either refuses connections (bound, not listening) or stays silent
// (listening, never accepting: a request waits for an answer that never comes).
class LoopbackPort {
  public:
    enum Kind { kRefused, kSilent };
    explicit LoopbackPort(Kind kind) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (kind == kSilent)
            ::listen(fd_, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPort() { ::close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mod"; }

  private:
    int fd_;
    int port_ = 0;
};

// The start-up task writes the registry store and a desktop shortcut under the home folder.
class PrivateHome {
  public:
    explicit PrivateHome(const QString& folder)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        QDir(folder).mkpath("home/Desktop");
        qputenv("HOME", (folder + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (folder + "/home/.config").toUtf8());
    }
    ~PrivateHome() {
        qputenv("HOME", home_);
        qputenv("XDG_CONFIG_HOME", config_);
    }

  private:
    QByteArray home_;
    QByteArray config_;
};

class ClientAppTest : public ::testing::Test {
  protected:
    ClientAppTest() { form_.BuildDefaultLayout("test"); }

    std::unique_ptr<TuClientApp> MakeController(
        const config::TExecutableStructure& record,
        TuClientApp::RestOfWindow rest = TuClientApp::RestOfWindow::kNow,
        std::vector<std::chrono::milliseconds> catalogue_retry_delays =
            TuClientApp::Environment{}.catalogue_retry_delays) {
        const fs::path file = fs::path(folder_.path().toStdString()) / "launcher";
        testing::WriteConfiguredLauncher(file, record);
        auto controller = std::make_unique<TuClientApp>(
            TuClientApp::Environment{file, folder_.path().toStdString(),
                                     &profile::Profile::Embedded(), catalogue_retry_delays});
        controller->SetMainForm(&form_, rest);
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
        for (const auto& [kind, text] : statuses_)
            out.push_back(text);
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

}  // namespace launcher::ui
