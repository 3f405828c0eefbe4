#pragma once
// TuClientSocket: the gate socket as the gate link relies on it, over a QTcpSocket on the UI
// thread. Address (dotted IPv4) and Port are set before Open; Open returns at once and the
// outcome arrives as an event. Close drops the connection and every event still pending for
// it; closing an established connection runs OnDisconnect before Close returns. Errors carry
// the Winsock codes the link's texts are chosen by.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTcpSocket;

namespace launcher::ui {

class TuClientSocket : public QObject {
    Q_OBJECT
  public:
    static constexpr int kNotSocket = 10038;
    static constexpr int kAddressNotAvailable = 10049;
    static constexpr int kConnectionAborted = 10053;
    static constexpr int kTimedOut = 10060;
    static constexpr int kRefused = 10061;
    static constexpr int kHostNotFound = 11001;

    explicit TuClientSocket(QObject* parent = nullptr);
    ~TuClientSocket() override;

    std::string Address;
    std::int32_t Port = 0;

    void Open();
    void Close();
    // Between the connect event and the disconnect event.
    bool Active() const { return active_; }
    // The inner socket's connection is established.
    bool Connected() const;
    // Sends the bytes and returns the count taken; -1 when not connected.
    std::int64_t SendText(const std::string& ansi);

    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void(const std::string& ansi)> OnRead;
    // The handler may change the code; the link always sets it to 0.
    std::function<void(int& code)> OnError;

  private:
    struct Deleter {
        void operator()(QTcpSocket* socket) const;
    };

    void HandleConnected();
    void HandleDisconnected();
    void HandleReadyRead();
    void HandleError(int qt_error);
    // Reports `code` from the event loop unless the attempt is abandoned before.
    void QueueError(int code);
    void RaiseError(int code);
    void DropSocket();

    std::unique_ptr<QTcpSocket, Deleter> socket_;
    bool active_ = false;
    std::uint64_t generation_ = 0;  // one per attempt; queued events of older ones are dropped
};

}  // namespace launcher::ui
