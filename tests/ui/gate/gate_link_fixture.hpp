/*
 * Gives the gate link tests a TGateLink wired to a FakeHost that records every printed line,
 * button state, server id and gate message in call order, with a FakeResolver passed as its
 * look-up function. LocalGate listens on a free loopback port and counts the connections it
 * accepts; Server() builds a TServerItem whose key is encrypted with the profile's blowfish
 * password, so the link has to decrypt it. Tests call the link and read the host's vectors, or
 * poll WaitForText while the event loop delivers socket results.
 */
#pragma once
// The gate link under test: a host that records what the link shows, gate stand-ins on
// 127.0.0.1 and a name service of the test's own.

#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "core/config/blowfish.hpp"
#include "core/gate/coder_key.hpp"
#include "core/profile/profile.hpp"
#include "support/refused_port.hpp"
#include "ui/gate/gate_link.hpp"

namespace launcher::ui {

using catalogue::TServerItem;
using Line = std::pair<TMessageType, QString>;

// The embedded profile supplies both the default coder and the blowfish password used for server
// keys.
inline const profile::Profile& Profile() {
    return profile::Profile::Embedded();
}

// Each override only stores its argument in a public vector or field, so tests can compare the
// whole history of calls.
class FakeHost : public IGateHost {
  public:
    void Print(TMessageType kind, const QString& text) override { lines.emplace_back(kind, text); }
    void SetLoginButtonsEnabled(bool enabled) override { buttons.push_back(enabled); }
    gate::FrameSequence& FrameCode() override { return code; }
    gate::TMessageCoder& Coder() override { return coder; }
    void SetCurServerID(std::int32_t id) override { server_id = id; }
    void HandleGateMessage(const gate::GateMessageText& message) override {
        messages.push_back(message);
    }
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const auto& line : lines)
            texts.push_back(line.second);
        return texts;
    }

    std::vector<Line> lines;
    std::vector<bool> buttons;
    gate::FrameSequence code;
    // Built from the same profile as the link, so PassWord() shows which key the link last set.
    gate::TMessageCoder coder = gate::CreateDefaultCoder(Profile());
    std::int32_t server_id = 0;
    std::vector<gate::GateMessageText> messages;
};

// A gate stand-in on 127.0.0.1 that accepts and keeps (or drops) connections.
class LocalGate {
  public:
    LocalGate() {
        // Port 0 asks the system for a free port; Port() reads the one chosen.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal can stand for several queued connections, so the loop drains them all.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                accepted_.push_back(socket);
        });
    }
    int Port() const { return server_.serverPort(); }
    int Accepted() const { return static_cast<int>(accepted_.size()); }
    // The closed sockets stay in the list, so Accepted() keeps counting them.
    void DropAll() {
        for (QTcpSocket* socket : accepted_)
            socket->close();
    }

  private:
    QTcpServer server_;
    std::vector<QTcpSocket*> accepted_;
};

inline std::unique_ptr<TServerItem> Server(const std::string& host, int port,
                                           const std::string& srvid = "7") {
    auto item = std::make_unique<TServerItem>();
    item->Host = host;
    item->Port = port;
    item->Srvid = srvid;
    item->DisplayName = "一区";
    // Encrypted with the profile's password, so a link that decrypts correctly sets the coder
    // password to "server-key".
    item->Key =
        config::EncryptString("server-key", Profile().Require("blowfish", "key_text_password"));
    item->Active = false;
    return item;
}

// The test's name service. Host names resolve to 127.0.0.1 only; "unknown.test" fails;
// "slow.test" answers only once released (or after five seconds). Look-ups run on worker
// threads, which share it, so it outlives the test that made them.
class FakeResolver {
  public:
    // Every look-up is counted, including ones that fail or wait.
    std::string Resolve(const std::string& host) {
        std::unique_lock lock(mutex_);
        ++lookups_[host];
        if (host == "slow.test")
            released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
        // An empty answer is how a failed look-up is reported to the link.
        return host == "unknown.test" ? std::string() : std::string("127.0.0.1");
    }
    int Lookups(const std::string& host) {
        const std::lock_guard lock(mutex_);
        return lookups_[host];
    }
    // The flag is set under the lock and every waiter is woken to check it again; passing false
    // makes later slow look-ups wait once more.
    void ReleaseSlowLookups(bool release) {
        const std::lock_guard lock(mutex_);
        release_ = release;
        released_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::map<std::string, int> lookups_;
};

class GateLinkTest : public ::testing::Test {
  protected:
    int Lookups(const std::string& host) { return resolver_->Lookups(host); }
    void ReleaseSlowLookups(bool release = true) { resolver_->ReleaseSlowLookups(release); }
    // True only if the latest line has exactly this text within five seconds; an older match that
    // was followed by other lines does not count.
    bool WaitForText(const QString& text) {
        return QTest::qWaitFor(
            [&] { return !host_.lines.empty() && host_.lines.back().second == text; }, 5000);
    }

    FakeHost host_;
    // Shared because the link's look-up lambda holds its own copy, which keeps the resolver alive
    // on worker threads after the fixture is gone.
    std::shared_ptr<FakeResolver> resolver_ = std::make_shared<FakeResolver>();
    // Declared after host_ and resolver_, so both exist before the link is built from them.
    TGateLink link_{host_, Profile(), [resolver = resolver_](const std::string& host) {
                        return resolver->Resolve(host);
                    }};
};

}  // namespace launcher::ui
