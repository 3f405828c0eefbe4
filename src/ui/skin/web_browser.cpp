#include "ui/skin/web_browser.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include "ui/skin/own_colours.hpp"

namespace launcher::ui {

namespace {

constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;
constexpr int kMaxRedirects = 5;
constexpr int kTimeoutMs = 30000;

// The page's character set from its response header, else UTF-8.
QString DecodePage(const QByteArray& body, const QString& content_type) {
    const qsizetype at = content_type.indexOf("charset=", 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = content_type.mid(at + 8).section(';', 0, 0).trimmed();
        charset.remove('"');
        if (charset.compare("gb2312", Qt::CaseInsensitive) == 0)
            charset = "GBK";
        QStringDecoder decoder(charset.toUtf8().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

}  // namespace

TuWebBrowser::TuWebBrowser(QWidget* parent)
    : QTextBrowser(parent), network_(new QNetworkAccessManager(this)) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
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
    QNetworkReply* reply = network_->get(request);
    pending_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
    return true;
}

void TuWebBrowser::Finished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != pending_)
        return;  // replaced by a newer navigation
    if (reply->error() != QNetworkReply::NoError) {
        setPlainText(reply->errorString());
        emit PageLoaded(false);
        return;
    }
    const QByteArray body = reply->read(kMaxPageBytes);
    document()->setBaseUrl(reply->url());
    setHtml(DecodePage(body, reply->header(QNetworkRequest::ContentTypeHeader).toString()));
    emit PageLoaded(true);
}

}  // namespace launcher::ui
