#pragma once
// The skin's news panel. Pages are fetched without blocking the window and shown as rich text;
// links open in the same panel, never in a new window, and script errors cannot pop up because
// no script runs.

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "core/net/proxy_route.hpp"
#include "ui/skin/skin_published.hpp"

class QNetworkAccessManager;
class QNetworkReply;

namespace launcher::ui {

class TuWebBrowser : public QTextBrowser, public SkinPublished {
    Q_OBJECT
  public:
    explicit TuWebBrowser(QWidget* parent = nullptr);
    ~TuWebBrowser() override;
    bool SetPublished(std::string_view name, const skin::Value& value,
                      const SkinContext& context) override;

    // The page the skin names; the window navigates to it once the skin is read.
    const QString& OpenUrl() const { return open_url_; }
    // Only http, https and about:blank are fetched; anything else is refused.
    bool Navigate(const QUrl& url);
    // Which proxy later fetches go through; until set, the environment's.
    void SetProxy(net::ProxyRoute proxy);

  signals:
    // The page arrived and is shown (ok), or the fetch failed (the panel says so in a line of
    // its own colours).
    void PageLoaded(bool ok);

  private:
    void Finished(QNetworkReply* reply);
    QNetworkAccessManager& Network();

    QString open_url_;
    net::ProxyRoute proxy_;
    QNetworkAccessManager* network_ = nullptr;  // made by the first fetch
    QPointer<QNetworkReply> pending_;
};

}  // namespace launcher::ui
