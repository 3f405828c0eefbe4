/*
 * Tests the skin's web browser control against a local cpp-httplib server. Navigate starts a
 * fetch, the PageLoaded signal reports its end with a success flag as the first argument, and
 * toPlainText reads back what was shown. NewsServer serves GBK pages that differ only in where the
 * character set is declared, so a wrong decoding shows up as missing Chinese text. Other cases use
 * a port that refuses connections, a forward proxy that records the requests it carries, and proxy
 * variables set per case; every wait allows up to 30 seconds.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

#include <map>
#include <thread>

#include "support/forward_proxy.hpp"
#include "support/proxy_environment.hpp"
#include "support/refused_port.hpp"
#include "support/skin_objects.hpp"
#include "ui/skin/web_browser.hpp"

namespace launcher::ui {
namespace {

// News pages on 127.0.0.1: /news in GBK, /more linked from it; /meta-charset, /http-equiv and
// /header-wins in GBK with the character set named in their head and maybe in the header.
class NewsServer {
  public:
    // Binding to any free loopback port first gives the port that Url uses before the server
    // starts listening.
    NewsServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Each page is encoded once and captured by value into its handler; type becomes the
        // Content-Type header, and it points at a string literal, which outlives the server.
        const auto gbk_page = [this](const char* path, const char* head, const char* type) {
            QStringEncoder gbk("GBK");
            const QByteArray encoded =
                gbk.encode(QString(head) + "<h1>最新公告</h1><a href=\"/more\">更多</a>");
            const std::string page = encoded.toStdString();
            server_.Get(path, [page, type](const httplib::Request&, httplib::Response& res) {
                res.set_content(page, type);
            });
        };
        gbk_page("/news", "", "text/html; charset=gbk");
        gbk_page("/meta-charset", "<html><head><meta charset=gb2312><title>公告</title></head>",
                 "text/html");
        gbk_page(
            "/http-equiv",
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"></head>",
            "text/html");
        // The head claims utf-8 while the header says gbk, so the Chinese heading only comes out
        // right when the header wins.
        gbk_page("/header-wins", "<meta charset=\"utf-8\">", "text/html; charset=gbk");
        server_.Get("/more", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>活动详情</p>", "text/html; charset=utf-8");
        });
        // listen_after_bind serves on the port bound above; the loop below waits for it so a
        // request made right after construction finds the server listening.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop must come before join, since the listening thread only returns once the server is
    // stopped.
    ~NewsServer() {
        server_.stop();
        thread_.join();
    }
    // path must start with a slash, as in "/news", because it is appended straight after the port.
    QUrl Url(const QString& path) const {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(port_).arg(path));
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST(TuWebBrowser, ShowsAFetchedPageAndFollowsLinksInPlace) {
    NewsServer server;
    TuWebBrowser browser;
    QSignalSpy loaded(&browser, &TuWebBrowser::PageLoaded);
    ASSERT_TRUE(browser.Navigate(server.Url("/news")));
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(loaded.takeFirst().at(0).toBool());
    EXPECT_TRUE(browser.toPlainText().contains("最新公告"));

    // A relative link is raised as if clicked; the browser must resolve it against the current
    // page and load it in the same widget, firing PageLoaded again.
    emit browser.anchorClicked(QUrl("/more"));
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(browser.toPlainText().contains("活动详情"));
}

TEST(TuWebBrowser, TakesTheCharacterSetFromTheHeaderElseFromTheMetaTag) {
    NewsServer server;
    // A fresh browser for each path, so the character set of one page cannot carry over to the
    // next.
    for (const char* path : {"/meta-charset", "/http-equiv", "/header-wins"}) {
        TuWebBrowser browser;
        QSignalSpy loaded(&browser, &TuWebBrowser::PageLoaded);
        ASSERT_TRUE(browser.Navigate(server.Url(path)));
        ASSERT_TRUE(loaded.wait(30000)) << path;
        EXPECT_TRUE(browser.toPlainText().contains("最新公告"))
            << path << ": " << browser.toPlainText().toStdString();
    }
}

// Sum of the absolute channel differences, from 0 for equal colours up to 765, which is the 3 *
// 255 start value used below.
int ColourDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// A page that cannot be fetched leaves one Chinese line on the panel's colours: the skin's
// when it names them, else the panel's dark ones; never a white box with the socket's error.
TEST(TuWebBrowser, AFailedPageShowsAShortLineOnThePanelsColours) {
    // Nothing accepts on this port, so each fetch fails with a refused connection.
    const launcher::testing::RefusedPort refused;
    // Without skin colours the panel's dark defaults are expected; with them, the $00BBGGRR value
    // 0x00336699 gives red 0x99, green 0x66, blue 0x33, and 0x0000FFFF gives red and green 0xff
    // with blue 0, so yellow.
    const struct {
        std::optional<std::int64_t> skin_back, skin_text;  // $00BBGGRR
        QColor back, text;
    } cases[] = {
        {std::nullopt, std::nullopt, QColor(0x0e, 0x0a, 0x08), QColor(0xe6, 0xd3, 0xb0)},
        {0x00336699, 0x0000FFFF, QColor(0x99, 0x66, 0x33), QColor(0xff, 0xff, 0x00)},
    };
    for (const auto& c : cases) {
        TuWebBrowser browser;
        if (c.skin_back)
            browser.SetPublished("Color", testing::Int(*c.skin_back), SkinContext{});
        if (c.skin_text)
            browser.SetPublished("Font.Color", testing::Int(*c.skin_text), SkinContext{});
        QSignalSpy loaded(&browser, &TuWebBrowser::PageLoaded);
        ASSERT_TRUE(
            browser.Navigate(QUrl(QString("http://127.0.0.1:%1/news").arg(refused.Port()))));
        ASSERT_TRUE(loaded.wait(30000));
        EXPECT_FALSE(loaded.takeFirst().at(0).toBool());
        EXPECT_EQ(browser.toPlainText(), "公告页面暂时无法打开");

        // The grabbed image is checked at two points inset two pixels from opposite corners for
        // the background colour.
        const QImage shot = browser.grab().toImage();
        EXPECT_EQ(shot.pixelColor(2, 2), c.back);
        EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), c.back);
        // The line is smoothed, so no pixel has to match exactly; the closest pixel anywhere must
        // come within 60 of the text colour.
        int nearest_to_text = 3 * 255;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                nearest_to_text =
                    std::min(nearest_to_text, ColourDistance(shot.pixelColor(x, y), c.text));
            }
        }
        EXPECT_LT(nearest_to_text, 60) << "the line is drawn in the panel's text colour";
    }
}

// The news page goes the way the launcher's transfers go: through the environment's or the
// settings file's proxy, direct for what no_proxy names, and never around a proxy it cannot
// speak to.
TEST(TuWebBrowser, FetchesThroughTheLaunchersProxy) {
    NewsServer server;
    const launcher::testing::ForwardProxy proxy;
    const launcher::testing::RefusedPort refused;
    // A refused address used as a proxy makes any fetch through it fail, so a shown page proves it
    // was bypassed.
    const std::string dead = "http://127.0.0.1:" + std::to_string(refused.Port());
    using Kind = net::ProxyRoute::Kind;
    // A default-constructed route is what the cases use where the environment variables are meant
    // to decide.
    const net::ProxyRoute environment;
    const struct {
        const char* label;
        std::map<std::string, std::string> variables;
        net::ProxyRoute route;
        bool shown, proxied;
    } cases[] = {
        {"http_proxy", {{"http_proxy", proxy.Address()}}, environment, true, true},
        {"no_proxy names the server", {{"http_proxy", dead}, {"no_proxy", "localhost,127.0.0.1"}},
         environment, true, false},
        {"the setting", {{"http_proxy", dead}}, {Kind::kAddress, proxy.Address()}, true, true},
        {"direct", {{"http_proxy", dead}}, {Kind::kDirect, {}}, true, false},
        {"an HTTPS proxy",
         {},
         {Kind::kAddress, "https://127.0.0.1:" + std::to_string(proxy.Port())},
         false,
         false},
    };
    for (const auto& c : cases) {
        // The variables hold only while this case's ProxyEnvironment lives.
        const launcher::testing::ProxyEnvironment variables(c.variables);
        // Counting from the size before each case makes the check below see only that case's
        // requests.
        const std::size_t before = proxy.Requests().size();
        TuWebBrowser browser;
        browser.SetProxy(c.route);
        QSignalSpy loaded(&browser, &TuWebBrowser::PageLoaded);
        ASSERT_TRUE(browser.Navigate(server.Url("/more")));
        ASSERT_TRUE(loaded.wait(30000)) << c.label;
        EXPECT_EQ(loaded.takeFirst().at(0).toBool(), c.shown) << c.label;
        // The HTTPS-proxy case expects no page and no request, so the browser neither reaches the
        // plain proxy nor falls back to a direct fetch.
        EXPECT_EQ(proxy.Requests().size() - before, c.proxied ? 1u : 0u) << c.label;
    }
    // The first request recorded is from the http_proxy case; the proxy saw the full absolute URL
    // as its target.
    EXPECT_EQ(proxy.Requests().front(), server.Url("/more").toString().toStdString());
}

TEST(TuWebBrowser, FetchesOnlyWebPages) {
    TuWebBrowser browser;
    // file and ftp URLs are refused outright, while about:blank is accepted and leaves the view
    // empty.
    EXPECT_FALSE(browser.Navigate(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(browser.Navigate(QUrl("ftp://127.0.0.1/x")));
    EXPECT_TRUE(browser.Navigate(QUrl("about:blank")));
    EXPECT_TRUE(browser.toPlainText().isEmpty());
}

}  // namespace
}  // namespace launcher::ui
