#include "ui/skin/route_proxy_factory.hpp"

#include "core/net/proxy_address.hpp"

namespace launcher::ui {

namespace {

QNetworkProxy QtProxy(const net::ProxyAddress& address) {
    const bool http = address.scheme == "http";
    QNetworkProxy proxy(
        http ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy,
        QString::fromStdString(address.host),
        static_cast<quint16>(address.port != 0 ? address.port : net::kDefaultProxyPort));
    // "socks5" resolves names here, "socks5h" leaves them to the proxy.
    if (address.scheme == "socks5")
        proxy.setCapabilities(proxy.capabilities() & ~QNetworkProxy::HostNameLookupCapability);
    proxy.setUser(QString::fromStdString(address.user));
    proxy.setPassword(QString::fromStdString(address.password));
    return proxy;
}

}  // namespace

QList<QNetworkProxy> RouteProxyFactory::queryProxy(const QNetworkProxyQuery& query) {
    const QUrl url = query.url();
    const std::optional<std::string> proxy =
        net::ProxyFor(route_, url.scheme().toStdString(), url.host().toStdString());
    if (!proxy)
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    const net::ProxyAddressRead read = net::ParseProxyAddress(*proxy);
    if (read.address && read.address->scheme != "https")
        return {QtProxy(*read.address)};
    // An empty list would send the request direct; a proxy fit for nothing fails it.
    QNetworkProxy unusable(QNetworkProxy::HttpProxy);
    unusable.setCapabilities({});
    return {unusable};
}

}  // namespace launcher::ui
