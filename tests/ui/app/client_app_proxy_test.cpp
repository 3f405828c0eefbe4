// The settings file's proxy takes every transfer of a start; a value that cannot be used is
// told on the error stream, without its password, and the environment holds.
#include <QTest>

#include <algorithm>

#include "support/forward_proxy.hpp"
#include "ui/app/client_app_fixture.hpp"
#include "ui/skin/web_browser.hpp"

namespace launcher::ui {
namespace {

class ClientAppProxyTest : public ClientAppTest {
  protected:
    // Starts the launcher titled `title` on the catalogue at /mod-slow with `proxy` in its
    // settings file, and waits until its package run asks for a package.
    std::unique_ptr<TuClientApp> Start(const std::string& title, const std::string& proxy) {
        WriteSettings(title, "[Launcher]\r\nProxy=" + proxy + "\r\n");
        news_ = std::make_unique<TuWebBrowser>(&form_);
        news_->SetPublished("OpenUrl", skin::Value::Utf8Text(server_.Url("/html")), SkinContext{});
        QSignalSpy loaded(news_.get(), &TuWebBrowser::PageLoaded);
        auto controller = MakeController(testing::DemoRecord(title, server_.Url("/mod-slow")));
        controller->Open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->CheckVer(); }, 60000));
        EXPECT_TRUE(WaitForTree());
        EXPECT_TRUE(!loaded.isEmpty() || loaded.wait(30000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return server_.slow_requests > 0; }, 30000));
        return controller;
    }
    bool Proxied(const std::string& path) const {
        const auto requests = proxy_.Requests();
        return std::find(requests.begin(), requests.end(), server_.Url(path)) != requests.end();
    }

    CatalogueServer server_;
    const testing::ForwardProxy proxy_;
    PrivateHome home_{folder_.path()};
    // Gone before the servers: a connection it keeps open would hold their stop for seconds.
    std::unique_ptr<TuWebBrowser> news_;
};

TEST_F(ClientAppProxyTest, EveryTransferOfAStartGoesThroughTheSettingsFilesProxy) {
    const auto controller = Start("proxied", proxy_.Address());
    for (const char* path : {"/mod-slow", "/srv", "/html"})
        EXPECT_TRUE(Proxied(path)) << path;
    const auto requests = proxy_.Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [this](const std::string& address) {
        return address.rfind(server_.Url("/slow/"), 0) == 0;
    })) << "the package run";
}

TEST_F(ClientAppProxyTest, AValueThatCannotBeUsedIsToldAndTheEnvironmentHolds) {
    ::testing::internal::CaptureStderr();
    const auto controller = Start("unusable", "ftp://player:secret@127.0.0.1:21");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("launcher: the settings file's proxy \"ftp://***@127.0.0.1:21\" is "
                        "ignored (its scheme is not http, https, socks5 or socks5h)"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("secret"), std::string::npos);
    EXPECT_TRUE(proxy_.Requests().empty());
}

}  // namespace
}  // namespace launcher::ui
