#pragma once
// The launcher's proxy rule for Qt's network requests (the news page), so they go the way its
// libcurl transfers go.

#include <QNetworkProxyFactory>

#include "core/net/proxy_route.hpp"

namespace launcher::ui {

class RouteProxyFactory : public QNetworkProxyFactory {
  public:
    explicit RouteProxyFactory(net::ProxyRoute route) : route_(std::move(route)) {}

    // No proxy, or the one the rule names. Qt speaks to HTTP and SOCKS5 proxies only: any other
    // (or an address that cannot be read) fails the request rather than let it go around.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

  private:
    net::ProxyRoute route_;
};

}  // namespace launcher::ui
