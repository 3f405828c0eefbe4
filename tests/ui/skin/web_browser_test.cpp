#include <gtest/gtest.h>
#include <httplib.h>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

#include <thread>

#include "ui/skin/web_browser.hpp"

namespace launcher::ui {
namespace {

// News pages on 127.0.0.1: /news in GBK, /more linked from it.
class NewsServer {
  public:
    NewsServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        QStringEncoder gbk("GBK");
        const QByteArray news = gbk.encode(QString("<h1>最新公告</h1><a href=\"/more\">更多</a>"));
        server_.Get("/news", [news](const httplib::Request&, httplib::Response& res) {
            res.set_content(news.toStdString(), "text/html; charset=gbk");
        });
        server_.Get("/more", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>活动详情</p>", "text/html; charset=utf-8");
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~NewsServer() {
        server_.stop();
        thread_.join();
    }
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
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(loaded.takeFirst().at(0).toBool());
    EXPECT_TRUE(browser.toPlainText().contains("最新公告"));

    emit browser.anchorClicked(QUrl("/more"));
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(browser.toPlainText().contains("活动详情"));
}

TEST(TuWebBrowser, FetchesOnlyWebPages) {
    TuWebBrowser browser;
    EXPECT_FALSE(browser.Navigate(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(browser.Navigate(QUrl("ftp://127.0.0.1/x")));
    EXPECT_TRUE(browser.Navigate(QUrl("about:blank")));
    EXPECT_TRUE(browser.toPlainText().isEmpty());
}

}  // namespace
}  // namespace launcher::ui
