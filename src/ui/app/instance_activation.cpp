/*
 * Both halves of a one-word protocol over a local socket. A later start connects, writes
 * "activate\n" and disconnects. The running instance's server calls its callback for each client
 * whose data starts with that word.
 */
#include "ui/app/instance_activation.hpp"

#include <QLocalSocket>

namespace launcher::ui {

namespace {
constexpr char kActivate[] = "activate\n";
constexpr int kWaitMs = 2000;
}  // namespace

bool ActivateRunningInstance(const QString& socket_path) {
    QLocalSocket socket;
    socket.connectToServer(socket_path);
    // Each wait is bounded at two seconds, so an instance that does not answer cannot hold up the
    // second start for long.
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return sent;
}

InstanceActivationServer::InstanceActivationServer(const QString& socket_path,
                                                   std::function<void()> activate,
                                                   QObject* parent)
    : QObject(parent), activate_(std::move(activate)) {
    // We hold the instance lock, so a socket file left here is a dead instance's.
    QLocalServer::removeServer(socket_path);
    // UserAccessOption limits connections to the same user.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(socket_path);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // Only the first chunk read is checked. The client is disconnected either way, and
                // its disconnected signal then deletes the socket.
                if (client->readAll().startsWith("activate")) activate_();
                client->disconnectFromServer();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

}  // namespace launcher::ui
