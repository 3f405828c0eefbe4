/*
 * Wraps a QTcpSocket so that the gate link sees connect, disconnect, read and error callbacks,
 * with errors given as Winsock-style codes. Open checks the dotted IPv4 address and the port
 * first. A failed check is queued through the event loop, so it arrives after Open returns, like a
 * socket failure would. A generation counter, raised by every Close and every disconnect, lets a
 * queued error see that its attempt was abandoned. active_ covers the span from the connected
 * signal to the disconnected one, and only an active connection runs OnDisconnect.
 */
#include "ui/gate/client_socket.hpp"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace launcher::ui {

namespace {

// Qt's socket errors as the Winsock codes of the same failures. A remote close is no error:
// the disconnect event reports it.
int WinsockCode(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return TuClientSocket::kRefused;
        case QAbstractSocket::SocketTimeoutError:
            return TuClientSocket::kTimedOut;
        case QAbstractSocket::HostNotFoundError:
            return TuClientSocket::kHostNotFound;
        case QAbstractSocket::OperationError:
            return TuClientSocket::kNotSocket;
        case QAbstractSocket::RemoteHostClosedError:
            return 0;
        default:
            // Every other Qt error, including unknown ones, is reported as an aborted connection.
            return TuClientSocket::kConnectionAborted;
    }
}

}  // namespace

void TuClientSocket::Deleter::operator()(QTcpSocket* socket) const {
    // Detaching every signal first means the close and the deferred deletion call nothing back
    // into this object; deleteLater lets HandleDisconnected drop the socket while that socket's
    // own signal is still being delivered.
    socket->disconnect();
    socket->close();
    socket->deleteLater();
}

TuClientSocket::TuClientSocket(QObject* parent) : QObject(parent) {}

TuClientSocket::~TuClientSocket() = default;

void TuClientSocket::Open() {
    // Dropping the previous socket here raises the generation, which cancels any error still
    // queued for the old attempt; if that attempt was established, OnDisconnect runs before the
    // new one starts.
    Close();
    const QHostAddress address(QString::fromStdString(Address));
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        QueueError(kHostNotFound);  // the gate link never hands a name to the socket
        return;
    }
    // Port is 32-bit, so the range is checked before the quint16 cast below, where 70000 would
    // otherwise wrap to 4464.
    if (Port <= 0 || Port > 65535) {
        QueueError(kAddressNotAvailable);
        return;
    }
    socket_.reset(new QTcpSocket);
    QTcpSocket* socket = socket_.get();
    connect(socket, &QTcpSocket::connected, this, &TuClientSocket::HandleConnected);
    connect(socket, &QTcpSocket::disconnected, this, &TuClientSocket::HandleDisconnected);
    connect(socket, &QTcpSocket::readyRead, this, &TuClientSocket::HandleReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { HandleError(error); });
    socket->connectToHost(address, static_cast<quint16>(Port));
}

void TuClientSocket::Close() {
    // The generation is raised before anything else, so an error queued by QueueError for this
    // attempt finds a newer generation and is dropped.
    ++generation_;
    const bool was_active = active_;
    DropSocket();
    // OnDisconnect runs only for a connection that reached HandleConnected; closing an attempt
    // that is still pending is silent.
    if (was_active && OnDisconnect)
        OnDisconnect();
}

bool TuClientSocket::Connected() const {
    // Unlike Active, this asks the inner socket itself, so it is false once the socket is dropped,
    // even before active_ would say so.
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

std::int64_t TuClientSocket::SendText(const std::string& ansi) {
    if (!Connected())
        return -1;
    return socket_->write(ansi.data(), static_cast<qint64>(ansi.size()));
}

void TuClientSocket::HandleConnected() {
    active_ = true;
    if (OnConnect)
        OnConnect();
}

void TuClientSocket::HandleDisconnected() {
    // Takes the same steps as Close, because the socket ending by itself must also cancel queued
    // errors and release the socket.
    ++generation_;
    const bool was_active = active_;
    DropSocket();
    if (was_active && OnDisconnect)
        OnDisconnect();
}

void TuClientSocket::HandleReadyRead() {
    if (!socket_)
        return;
    const QByteArray data = socket_->readAll();
    // Empty reads are not passed on.
    if (OnRead && !data.isEmpty())
        OnRead(data.toStdString());
}

void TuClientSocket::HandleError(int qt_error) {
    const int code = WinsockCode(static_cast<QAbstractSocket::SocketError>(qt_error));
    // Code 0 is a remote close, which HandleDisconnected reports.
    if (code == 0)
        return;
    // An established connection that fails also ends with the disconnect event; a failed
    // attempt has nothing more to report.
    if (!active_)
        DropSocket();
    RaiseError(code);
}

void TuClientSocket::QueueError(int code) {
    const std::uint64_t attempt = generation_;
    // The zero timeout defers OnError until the event loop runs; because `this` is the context,
    // the call is dropped if the object is gone, and a Close or Open in between changes
    // generation_, so the stale code is skipped.
    QTimer::singleShot(0, this, [this, attempt, code] {
        if (attempt == generation_)
            RaiseError(code);
    });
}

void TuClientSocket::RaiseError(int code) {
    if (OnError)
        OnError(code);
}

void TuClientSocket::DropSocket() {
    // Cleared together with the socket, so Active and Connected both read false afterwards.
    active_ = false;
    socket_.reset();
}

}  // namespace launcher::ui
