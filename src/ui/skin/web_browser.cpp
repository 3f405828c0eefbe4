#include "ui/skin/web_browser.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <algorithm>

#include "core/text/html_charset.hpp"
#include "ui/skin/own_colours.hpp"
#include "ui/skin/route_proxy_factory.hpp"

namespace launcher::ui {

namespace {

constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;
constexpr int kMaxRedirects = 5;
constexpr int kTimeoutMs = 30000;
constexpr char kPageUnavailable[] = "公告页面暂时无法打开";
// The panel's colours when the skin gives none: the dark of the skins' backgrounds.
const QColor kDefaultBackground(0x0e, 0x0a, 0x08);
const QColor kDefaultText(0xe6, 0xd3, 0xb0);

QStringDecoder DecoderFor(std::string charset) {
    // Pages labelled GB2312 are written in its superset GBK, as every browser reads them.
    if (QString::fromStdString(charset).compare("gb2312", Qt::CaseInsensitive) == 0)
        charset = "GBK";
    return QStringDecoder(charset.c_str());
}

// The character set the response header names, else the one the page's <meta> tag names, else
// UTF-8. A name the decoder does not know counts as none.
QString DecodePage(const QByteArray& body, const QString& content_type) {
    const std::string_view page(body.constData(), static_cast<std::size_t>(body.size()));
    for (const std::string& charset :
         {text::CharsetParameter(content_type.toStdString()), text::MetaCharset(page)}) {
        if (charset.empty())
            continue;
        if (QStringDecoder decoder = DecoderFor(charset); decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

}  // namespace

TuWebBrowser::TuWebBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        colours.setColor(role, kDefaultBackground);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        colours.setColor(role, kDefaultText);
    setPalette(colours);
    FollowOwnColours(*this);
    resize(300, 150);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { Navigate(document()->baseUrl().resolved(link)); });
}

TuWebBrowser::~TuWebBrowser() {
    if (pending_)
        pending_->abort();
}

bool TuWebBrowser::SetPublished(std::string_view name, const skin::Value& value,
                                const SkinContext& context) {
    if (name == "OpenUrl") {
        const std::optional<QString> url = SkinText(value, context);
        if (url)
            open_url_ = *url;
        return url.has_value();
    }
    return SetCommonProperty(*this, name, value, context);
}

bool TuWebBrowser::Navigate(const QUrl& url) {
    if (pending_)
        pending_->abort();
    if (url.toString() == "about:blank") {
        clear();
        return true;
    }
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
        return false;
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = Network().get(request);
    pending_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
    return true;
}

void TuWebBrowser::SetProxy(net::ProxyRoute proxy) {
    proxy_ = std::move(proxy);
    if (network_)
        network_->setProxyFactory(new RouteProxyFactory(proxy_));
}

// Made by the first fetch: the window's first paint does not wait for it.
QNetworkAccessManager& TuWebBrowser::Network() {
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        network_->setProxyFactory(new RouteProxyFactory(proxy_));
    }
    return *network_;
}

void TuWebBrowser::Finished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != pending_)
        return;  // replaced by a newer navigation
    if (reply->error() != QNetworkReply::NoError) {
        // The panel keeps its own colours; why the page failed is no news for the player.
        setHtml(
            QString("<p align=\"center\" style=\"margin-top: 24px\">%1</p>").arg(kPageUnavailable));
        emit PageLoaded(false);
        return;
    }
    // What arrived, never more than the limit: read(kMaxPageBytes) alone would reserve the
    // whole limit for a page of a few kilobytes.
    const QByteArray body = reply->read(std::min(reply->bytesAvailable(), kMaxPageBytes));
    document()->setBaseUrl(reply->url());
    setHtml(DecodePage(body, reply->header(QNetworkRequest::ContentTypeHeader).toString()));
    emit PageLoaded(true);
}

}  // namespace launcher::ui
