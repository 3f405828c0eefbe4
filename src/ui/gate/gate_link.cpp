/*
 * Connects to the login gate of a chosen server. ConnectServer (from the tree) and
 * ServerComboboxChange (from the combo box) each raise choice_, disable the login buttons, check
 * the item and abandon a pending attempt. They then take the address directly, from the cached
 * TServerConnectList entry, or from a look-up on a detached worker thread. StartAttempt sets the
 * current-server values and the coder key, restarts the gate session and opens the socket. The
 * socket callbacks keep FConnected, FTryConnecting, the status line and the buttons in step, and
 * read data passes through the session, which may return a token answer to send back. choice_ and
 * the shared mailbox stop late look-up answers from acting for a stale choice or a destroyed link.
 */
#include "ui/gate/gate_link.hpp"

#include <exception>
#include <thread>

#include "core/gate/address_pattern.hpp"
#include "core/gate/coder_key.hpp"
#include "core/profile/profile.hpp"
#include "core/text/encoding.hpp"
#include "platform/net/resolve.hpp"

namespace launcher::ui {

using launcher::catalogue::TServerItem;

TGateLink::TGateLink(IGateHost& host, const profile::Profile& profile, gate::HostResolver resolve,
                     QObject* parent)
    : QObject(parent),
      host_(host),
      session_(gate::LoadHandshakeKeys(profile)),
      key_text_password_(profile.Require("blowfish", "key_text_password")),
      codepage_(profile.AnsiCodepage()),
      resolve_(resolve ? std::move(resolve) : gate::HostResolver(net::ResolveHostIpv4)),
      FClientSocket(this),
      mailbox_(std::make_shared<LookupMailbox>()) {
    // Workers post their answers to this receiver; the destructor clears it.
    mailbox_->receiver = this;
    FClientSocket.OnConnect = [this] { ClientSocketConnect(); };
    FClientSocket.OnDisconnect = [this] { ClientSocketDisconnect(); };
    FClientSocket.OnRead = [this](const std::string& ansi) { ClientSocketRead(ansi); };
    FClientSocket.OnError = [this](int& code) { ClientSocketError(code); };
}

TGateLink::~TGateLink() {
    // Clearing under the mutex means a worker either finds null and posts nothing, or has already
    // queued its call on this object, which Qt discards when the object is destroyed.
    const std::lock_guard lock(mailbox_->mutex);
    mailbox_->receiver = nullptr;
}

void TGateLink::ConnectServer(TServerItem* server) {
    // Raising the counter makes any look-up still running for an earlier choice arrive with
    // current false.
    ++choice_;
    host_.SetLoginButtonsEnabled(false);
    if (!UsableOrWarn(server))
        return;
    // Only a pending attempt is closed here; an established connection stays, so ConnectToEntry
    // can still keep it for a server behind the same gate.
    if (FTryConnecting)
        FClientSocket.Close();
    gate::TServerConnectInfo* entry = server_connect_list_.GetServer(server->Host);
    // A new entry takes the port of the first server that names this host.
    if (!entry) {
        entry = &server_connect_list_.AddDomain(server->Host);
        entry->FPort = server->Port;
    }
    // An entry that already has an address skips the look-up.
    if (!entry->FIP.empty()) {
        ConnectToEntry(*server, *entry);
        return;
    }
    // Entries live as long as the link; the server only as long as no later choice came.
    LookUp(entry->FDomain, [this, server, entry](const std::string& address, bool current) {
        // The address is recorded even for a stale answer, so the next choice of this host needs
        // no look-up; the server pointer is used only when the answer is current.
        gate::RecordLookup(*entry, address);
        if (current)
            ConnectToEntry(*server, *entry);
    });
}

void TGateLink::ConnectToEntry(TServerItem& server, const gate::TServerConnectInfo& entry) {
    // Compared with the item's port, not the entry's: servers that share a host keep one entry
    // with the first one's port, and must still each be reachable.
    const bool same_gate = FConnected && !FClientSocket.Address.empty() &&
                           FClientSocket.Address == entry.FIP && FClientSocket.Port == server.Port;
    // Another server behind the same gate keeps the connection only while its key, which codes
    // the connection's messages, is the same; the game must get the server picked either way.
    if (same_gate && CodesAlike(server.Key)) {
        // The connection and its session stay as they are; the buttons, disabled at the start of
        // ConnectServer, are enabled again here.
        MakeCurrent(server, entry.FIP);
        SetServerId(server);
        host_.SetLoginButtonsEnabled(true);
        return;
    }
    // A different gate, port or key needs a fresh attempt.
    StartAttempt(server, entry.FIP);
}

void TGateLink::ServerComboboxChange(TServerItem* selected, bool at_check_ver) {
    // Returns before raising choice_, so a look-up that is already running still goes on.
    if (at_check_ver)
        return;
    ++choice_;
    host_.SetLoginButtonsEnabled(false);
    if (!UsableOrWarn(selected))
        return;
    if (FTryConnecting)
        FClientSocket.Close();
    // This path takes the host as the address and skips the connect-list cache, so its look-up
    // answers are not recorded.
    if (gate::ContainsDottedIpv4(selected->Host)) {
        StartAttempt(*selected, selected->Host);
        return;
    }
    LookUp(selected->Host, [this, selected](const std::string& address, bool current) {
        if (current)
            StartAttempt(*selected, address);
    });
}

void TGateLink::LookUp(const std::string& host, LookupAnswer answer) {
    // A dotted address asks no name server: it is answered at once.
    if (net::IsDottedQuad(host)) {
        // The resolver runs synchronously on the UI thread here, and no later choice can come in
        // between, so the answer is always current.
        answer(resolve_(host), true);
        return;
    }
    // The mailbox, resolver, host and the choice number are captured by value, so the worker reads
    // nothing from the link until it holds the lock.
    std::thread([mailbox = mailbox_, resolve = resolve_, host, choice = choice_,
                 answer = std::move(answer), this] {
        const std::string address = resolve(host);
        const std::lock_guard lock(mailbox->mutex);
        if (!mailbox->receiver)
            return;
        // Runs on the receiver's thread, where choice_ is compared with the snapshot at the moment
        // the answer arrives.
        QMetaObject::invokeMethod(
            mailbox->receiver,
            [this, choice, address, answer] { answer(address, choice == choice_); },
            Qt::QueuedConnection);
    }).detach();
}

void TGateLink::SendGateText(const std::string& payload) {
    // Nothing is sent, and the digit does not advance, outside the span between the connect and
    // disconnect events.
    if (!FClientSocket.Active())
        return;
    gate::FrameSequence& code = host_.FrameCode();
    // The frame is built with the current digit and converted to the profile's code page; the
    // digit advances after each frame sent, whatever the write returned.
    FClientSocket.SendText(text::Utf8ToAnsi(gate::BuildGateFrame(code, payload), codepage_));
    code.Advance();
}

void TGateLink::CloseIfConnected() {
    if (FConnected)
        FClientSocket.Close();
}

bool TGateLink::UsableOrWarn(const TServerItem* server) {
    // Null, an empty host or a port of zero or less all count as no server, as for a group heading
    // node.
    if (server && !server->Host.empty() && server->Port > 0)
        return true;
    host_.Print(TMessageType::mtWaringin, QStringLiteral("请选择服务器..."));
    return false;
}

bool TGateLink::MakeCurrent(TServerItem& server, const std::string& address) {
    // Active makes the tree paint this server's node green (TuTreeView::NodeColour).
    server.Active = true;
    current_.CurServerName = server.DisplayName;
    current_.CurServerKey = server.Key;
    // A bad key does not stop the other current values from being set; the coder keeps its
    // previous password.
    const bool key_ok = SetServerKey(server.Key);
    current_.CurServerIP = address;
    current_.CurServerPort = server.Port;
    return key_ok;
}

void TGateLink::SetServerId(const TServerItem& server) {
    if (const auto id = gate::ParseSrvid(server.Srvid)) {
        host_.SetCurServerID(*id);
    } else {
        // The settings' server ID is left unchanged.
        host_.Print(TMessageType::mtError,
                    QStringLiteral("服务器编号无效：%1").arg(QString::fromStdString(server.Srvid)));
    }
}

void TGateLink::StartAttempt(TServerItem& server, const std::string& address) {
    const bool key_ok = MakeCurrent(server, address);
    FTryConnecting = true;
    FConnected = false;
    FClientSocket.Close();  // an established connection reports its disconnect here
    FClientSocket.Address = address;
    FClientSocket.Port = server.Port;
    // Restarting before Open makes the new connection's first bytes start a fresh handshake.
    session_.Restart();
    host_.Print(TMessageType::mtWaringin, QStringLiteral("正在连接服务器"));
    FClientSocket.Open();

    // The attempt goes ahead with the password already in force; the error is printed after the
    // connecting text.
    if (!key_ok)
        host_.Print(TMessageType::mtError, QStringLiteral("服务器密钥无效"));
    SetServerId(server);
}

// Key texts are enciphered with a random start: only what they decipher to can be compared.
// The coder takes `key` on the way; a server that codes otherwise is connected anew with it.
bool TGateLink::CodesAlike(const std::string& key) {
    // SetServerKey changes the coder even when the passwords then differ; that is the key the new
    // attempt uses.
    const std::string before = host_.Coder().PassWord();
    return SetServerKey(key) && host_.Coder().PassWord() == before;
}

bool TGateLink::SetServerKey(const std::string& key) {
    try {
        gate::SetCoderKey(host_.Coder(), key, key_text_password_, codepage_);
        return true;
    } catch (const std::exception&) {
        // Catching here keeps a bad key from throwing into Qt's event loop.
        return false;  // the password in force stays
    }
}

void TGateLink::ClientSocketConnect() {
    // A connected event whose socket no longer reports the connected state changes nothing.
    if (!FClientSocket.Connected())
        return;
    FConnected = true;
    FTryConnecting = false;
    host_.Print(TMessageType::mtNormal, QStringLiteral("服务器状态良好"));
    host_.SetLoginButtonsEnabled(true);
}

void TGateLink::ClientSocketDisconnect() {
    host_.Print(TMessageType::mtError,
                FConnected ? QStringLiteral("服务器连接断开") : QStringLiteral("服务器已关闭"));
    FConnected = false;
    FTryConnecting = false;
    // Restarted so the next connection begins with the token challenge again.
    session_.Restart();
    host_.SetLoginButtonsEnabled(false);
}

void TGateLink::ClientSocketRead(const std::string& ansi) {
    gate::GateSession::FeedResult result = session_.Feed(ansi);
    if (result.answer) {
        // The token answer is sent before this batch's messages reach the host.
        SendGateText(*result.answer);
        host_.TokenAnswered();
    }
    for (const gate::GateMessageText& message : result.messages)
        host_.HandleGateMessage(message);
}

void TGateLink::ClientSocketError(int& code) {
    FTryConnecting = false;
    // kNotSocket prints nothing, but it still ends the attempt and disables the buttons.
    if (code != TuClientSocket::kNotSocket) {
        const bool unreachable =
            code == TuClientSocket::kTimedOut || code == TuClientSocket::kRefused;
        host_.Print(TMessageType::mtError, unreachable ? QStringLiteral("无法连接服务器")
                                                       : QStringLiteral("服务器连接异常"));
    }
    host_.SetLoginButtonsEnabled(false);
    // Set to 0 for TuClientSocket's OnError contract.
    code = 0;
}

}  // namespace launcher::ui
