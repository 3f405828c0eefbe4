#pragma once
// TGateLink: the connection to the chosen server's login gate. Picks and resolves the gate's
// address, keeps the connection flags and the status line, answers the token challenge
// through the core gate session and hands the gate's messages to the host. Runs on the UI
// thread; nothing it does throws into Qt's event loop.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/catalogue/server_item.hpp"
#include "core/gate/current_server.hpp"
#include "core/gate/gate_session.hpp"
#include "core/gate/server_connect_list.hpp"
#include "ui/gate/client_socket.hpp"
#include "ui/gate/gate_host.hpp"

namespace launcher::profile {
class Profile;
}

namespace launcher::ui {

class TGateLink : public QObject {
    Q_OBJECT
  public:
    // Reads the handshake keys, the key-text password and the code page from the profile
    // (throws SettingError or FormatError when they are missing or bad). `resolve` looks host
    // names up (the system resolver unless a test gives its own).
    TGateLink(IGateHost& host, const profile::Profile& profile, gate::HostResolver resolve = {},
              QObject* parent = nullptr);
    ~TGateLink() override;

    // The server of the tree node chosen; nothing for a node that holds no server (a group
    // heading), which is warned about. Reuses the cached address of the host; when already
    // connected to that gate with the same key it only makes the server current and re-enables
    // the buttons.
    void ConnectServer(catalogue::TServerItem* server);
    // The server combo box's choice; ignored while the launcher checks its own version.
    void ServerComboboxChange(catalogue::TServerItem* selected, bool at_check_ver);
    // Host names are looked up off the UI thread; the attempt goes on when the answer comes,
    // unless a later choice came first. The servers are about to go: no pending look-up may
    // go on with one of them.
    void AbandonPendingLookup() { ++choice_; }
    // "#", the sequence digit, the payload, "!" when the connection is up; otherwise nothing.
    void SendGateText(const std::string& payload);
    // Closing the launcher: drops an established connection.
    void CloseIfConnected();

    bool Connected() const { return FConnected; }
    bool TryConnecting() const { return FTryConnecting; }
    bool NeedTokenID() const { return session_.NeedTokenID(); }
    const gate::TCurrentServer& CurrentServer() const { return current_; }
    gate::TServerConnectList& ServerConnectList() { return server_connect_list_; }
    TuClientSocket& ClientSocket() { return FClientSocket; }

  private:
    using LookupAnswer = std::function<void(const std::string& address, bool current)>;
    // Where look-up workers post their answers; emptied when the link goes, so a late answer
    // finds no one.
    struct LookupMailbox {
        std::mutex mutex;
        QObject* receiver = nullptr;
    };

    // Looks `host` up on a worker thread and calls `answer` on the UI thread, telling whether
    // the choice it was made for is still the latest. A dotted address is answered at once.
    void LookUp(const std::string& host, LookupAnswer answer);
    void ConnectToEntry(catalogue::TServerItem& server, const gate::TServerConnectInfo& entry);
    bool UsableOrWarn(const catalogue::TServerItem* server);
    // Sets the current-server values and the coder key from `server`; false when its key is bad.
    bool MakeCurrent(catalogue::TServerItem& server, const std::string& address);
    void SetServerId(const catalogue::TServerItem& server);
    // The steps every attempt shares once the address is known.
    void StartAttempt(catalogue::TServerItem& server, const std::string& address);
    bool SetServerKey(const std::string& key);
    // Gives the coder the key text `key`; true when that left its password as it was.
    bool CodesAlike(const std::string& key);

    void ClientSocketConnect();
    void ClientSocketDisconnect();
    void ClientSocketRead(const std::string& ansi);
    void ClientSocketError(int& code);

    IGateHost& host_;
    gate::GateSession session_;
    std::string key_text_password_;
    std::string codepage_;
    gate::HostResolver resolve_;
    gate::TServerConnectList server_connect_list_;
    gate::TCurrentServer current_;
    TuClientSocket FClientSocket;
    bool FConnected = false;
    bool FTryConnecting = false;
    std::uint64_t choice_ = 0;  // counts the choices; only the latest one's look-up goes on
    std::shared_ptr<LookupMailbox> mailbox_;
};

}  // namespace launcher::ui
