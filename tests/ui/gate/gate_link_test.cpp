#include "ui/gate/gate_link.hpp"

#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/config/blowfish.hpp"
#include "core/gate/coder_key.hpp"
#include "core/profile/profile.hpp"
#include "ui/gate/gate_server_process.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::ui {
namespace {

using catalogue::TServerItem;
using Line = std::pair<TMessageType, QString>;

const profile::Profile& Profile() {
    return profile::Profile::Embedded();
}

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
    gate::TMessageCoder coder = gate::CreateDefaultCoder(Profile());
    std::int32_t server_id = 0;
    std::vector<gate::GateMessageText> messages;
};

// A gate stand-in on 127.0.0.1 that accepts and keeps (or drops) connections.
class LocalGate {
  public:
    LocalGate() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                accepted_.push_back(socket);
        });
    }
    int Port() const { return server_.serverPort(); }
    int Accepted() const { return static_cast<int>(accepted_.size()); }
    void DropAll() {
        for (QTcpSocket* socket : accepted_)
            socket->close();
    }

  private:
    QTcpServer server_;
    std::vector<QTcpSocket*> accepted_;
};

// A port that is bound but never listens: connecting to it is refused.
int RefusedPort(int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

std::unique_ptr<TServerItem> Server(const std::string& host, int port,
                                    const std::string& srvid = "7") {
    auto item = std::make_unique<TServerItem>();
    item->Host = host;
    item->Port = port;
    item->Srvid = srvid;
    item->DisplayName = "一区";
    item->Key =
        config::EncryptString("server-key", Profile().Require("blowfish", "key_text_password"));
    item->Active = false;
    return item;
}

class GateLinkTest : public ::testing::Test {
  protected:
    // Host names of the tests resolve to 127.0.0.1 only; "unknown.test" fails.
    std::string Resolve(const std::string& host) {
        ++lookups_[host];
        return host == "unknown.test" ? std::string() : std::string("127.0.0.1");
    }
    bool WaitForText(const QString& text) {
        return QTest::qWaitFor(
            [&] { return !host_.lines.empty() && host_.lines.back().second == text; }, 5000);
    }

    FakeHost host_;
    std::map<std::string, int> lookups_;
    TGateLink link_{host_, Profile(), [this](const std::string& host) { return Resolve(host); }};
};

TEST_F(GateLinkTest, ConnectSetsFlagsTextsAndCurrentServer) {
    LocalGate gate;
    auto server = Server("127.0.0.1", gate.Port(), "12");
    link_.ConnectServer(server.get());
    EXPECT_TRUE(link_.TryConnecting());
    EXPECT_FALSE(link_.Connected());
    EXPECT_TRUE(link_.NeedTokenID());
    EXPECT_EQ(host_.lines, (std::vector<Line>{{TMessageType::mtWaringin, "正在连接服务器"}}));
    EXPECT_EQ(host_.buttons, std::vector<bool>{false});
    EXPECT_TRUE(server->Active);
    EXPECT_EQ(host_.server_id, 12);
    EXPECT_EQ(host_.coder.PassWord(), "server-key");
    const gate::TCurrentServer& current = link_.CurrentServer();
    EXPECT_EQ(current.CurServerName, "一区");
    EXPECT_EQ(current.CurServerKey, server->Key);
    EXPECT_EQ(current.CurServerIP, "127.0.0.1");
    EXPECT_EQ(current.CurServerPort, gate.Port());

    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(host_.lines.back().first, TMessageType::mtNormal);
    EXPECT_EQ(host_.buttons, (std::vector<bool>{false, true}));
    EXPECT_TRUE(link_.Connected());
    EXPECT_FALSE(link_.TryConnecting());
    EXPECT_TRUE(link_.NeedTokenID());
}

TEST_F(GateLinkTest, RefusedConnectionAndUnresolvedHost) {
    int fd = -1;
    const int port = RefusedPort(fd);
    auto refused = Server("127.0.0.1", port);
    link_.ConnectServer(refused.get());
    ASSERT_TRUE(WaitForText("无法连接服务器"));
    EXPECT_EQ(host_.lines.back().first, TMessageType::mtError);
    EXPECT_FALSE(link_.TryConnecting());
    EXPECT_EQ(host_.buttons.back(), false);
    ::close(fd);

    // A failed look-up opens without an address; the next click looks the host up again.
    auto unknown = Server("unknown.test", 7000);
    for (int click = 1; click <= 2; ++click) {
        link_.ConnectServer(unknown.get());
        ASSERT_TRUE(WaitForText("服务器连接异常"));
        EXPECT_EQ(lookups_["unknown.test"], click);
    }
}

TEST_F(GateLinkTest, DisconnectBeforeAndAfterTheConnection) {
    LocalGate first;
    LocalGate second;
    auto a = Server("127.0.0.1", first.Port());
    auto b = Server("127.0.0.1", second.Port());
    link_.ConnectServer(a.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));

    // Replacing an established connection closes it inside the attempt: it was no longer
    // counted as connected, so the text is "服务器已关闭" and the attempt is not "trying".
    link_.ConnectServer(b.get());
    EXPECT_EQ(host_.Texts(), (std::vector<QString>{"正在连接服务器", "服务器状态良好",
                                                   "服务器已关闭", "正在连接服务器"}));
    EXPECT_FALSE(link_.TryConnecting());
    ASSERT_TRUE(WaitForText("服务器状态良好"));

    // The gate closes an established connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.Accepted() == 1; }, 5000));
    second.DropAll();
    ASSERT_TRUE(WaitForText("服务器连接断开"));
    EXPECT_EQ(host_.lines.back().first, TMessageType::mtError);
    EXPECT_FALSE(link_.Connected());
    EXPECT_TRUE(link_.NeedTokenID());
    EXPECT_EQ(host_.buttons.back(), false);
}

TEST_F(GateLinkTest, AnAbandonedAttemptReportsNothing) {
    int fd = -1;
    auto refused = Server("127.0.0.1", RefusedPort(fd));
    LocalGate gate;
    auto good = Server("127.0.0.1", gate.Port());
    link_.ConnectServer(refused.get());
    link_.ConnectServer(good.get());  // before the refusal arrives
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    QTest::qWait(100);
    EXPECT_EQ(host_.Texts(),
              (std::vector<QString>{"正在连接服务器", "正在连接服务器", "服务器状态良好"}));
    ::close(fd);
}

TEST_F(GateLinkTest, TreeShortcutForTheConnectedGateButComboReconnects) {
    LocalGate gate;
    auto server = Server("127.0.0.1", gate.Port());
    link_.ConnectServer(server.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    const std::size_t lines = host_.lines.size();
    link_.ConnectServer(server.get());
    EXPECT_EQ(host_.lines.size(), lines);
    EXPECT_EQ(host_.buttons, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(link_.Connected());
    QTest::qWait(100);
    EXPECT_EQ(gate.Accepted(), 1);

    link_.ServerComboboxChange(server.get(), false);
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(gate.Accepted(), 2);
}

TEST_F(GateLinkTest, CacheEntryKeepsTheFirstPortAndResolvesOnce) {
    LocalGate first;
    LocalGate second;
    auto a = Server("gate.test", first.Port());
    auto b = Server("gate.test", second.Port());
    link_.ConnectServer(a.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    // Same host, other port: one shared entry, which keeps the first port, yet the second
    // server is connected (it is not taken for the gate already connected).
    link_.ConnectServer(b.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(second.Accepted(), 1);
    EXPECT_EQ(link_.CurrentServer().CurServerPort, second.Port());
    link_.ConnectServer(a.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(lookups_["gate.test"], 1);
    const gate::TServerConnectInfo* entry = link_.ServerConnectList().GetServer("gate.test");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->FPort, first.Port());
    EXPECT_EQ(entry->FIP, "127.0.0.1");
    EXPECT_TRUE(entry->FConnect);
    EXPECT_EQ(link_.ServerConnectList().GetServer("127.0.0.1"), entry);
}

TEST_F(GateLinkTest, SelectionsThatAreNotUsable) {
    link_.ConnectServer(nullptr);
    EXPECT_TRUE(host_.lines.empty());
    EXPECT_TRUE(host_.buttons.empty());

    auto no_host = Server("", 7000);
    auto no_port = Server("127.0.0.1", 0);
    for (TServerItem* server : {no_host.get(), no_port.get()}) {
        link_.ConnectServer(server);
        EXPECT_EQ(host_.lines.back(), Line(TMessageType::mtWaringin, "请选择服务器..."));
    }
    link_.ServerComboboxChange(nullptr, false);
    EXPECT_EQ(host_.lines.back().second, "请选择服务器...");
    EXPECT_FALSE(link_.TryConnecting());

    // While the version check runs the combo box is ignored entirely.
    const std::size_t buttons = host_.buttons.size();
    link_.ServerComboboxChange(no_host.get(), true);
    EXPECT_EQ(host_.buttons.size(), buttons);
}

TEST_F(GateLinkTest, ComboResolvesOnlyNames) {
    LocalGate gate;
    auto named = Server("gate.test", gate.Port());
    auto dotted = Server("127.0.0.1", gate.Port());
    link_.ServerComboboxChange(named.get(), false);
    link_.ServerComboboxChange(named.get(), false);  // no cache on this path
    link_.ServerComboboxChange(dotted.get(), false);
    EXPECT_EQ(lookups_["gate.test"], 2);
    EXPECT_EQ(lookups_.count("127.0.0.1"), 0u);
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(link_.CurrentServer().CurServerIP, "127.0.0.1");
}

TEST_F(GateLinkTest, BadSrvidIsReportedAndTheAttemptGoesOn) {
    LocalGate gate;
    auto server = Server("127.0.0.1", gate.Port(), "七");
    host_.server_id = 3;
    link_.ConnectServer(server.get());
    EXPECT_EQ(host_.lines.back().first, TMessageType::mtError);
    EXPECT_TRUE(host_.lines.back().second.contains("七"));
    EXPECT_EQ(host_.server_id, 3);
    ASSERT_TRUE(WaitForText("服务器状态良好"));
}

TEST_F(GateLinkTest, SendGateTextOnlyWhileConnected) {
    link_.SendGateText("payload");
    EXPECT_EQ(host_.code.Code(), 0);
}

// The handshake against the real local gate server.
class GateHandshakeTest : public GateLinkTest {
  protected:
    // Connects to a `launcherctl serve --gate` started with `options`; returns its log line
    // about the handshake.
    std::string Handshake(std::vector<std::string> options) {
        std::vector<std::string> arguments{"serve", "--gate", "127.0.0.1:0"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        testing::GateServerProcess server(LAUNCHERCTL, arguments);
        if (server.Port() == 0)
            return "no server";
        auto item = Server("127.0.0.1", server.Port());
        link_.ConnectServer(item.get());
        std::string line;
        (void)QTest::qWaitFor(
            [&] {
                line = server.ReadLine(0).value_or(line);
                return line.rfind("gate: handshake", 0) == 0;
            },
            5000);
        if (!expected_messages_.empty())
            (void)QTest::qWaitFor(
                [&] { return host_.messages.size() >= expected_messages_.size(); }, 5000);
        return line;
    }
    std::vector<std::string> expected_messages_;
};

TEST_F(GateHandshakeTest, AnswersWholeSplitAndAfterACorruptToken) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--split-token", "8"}, {"--corrupt-token"}};
    std::uint8_t code = 0;
    for (const auto& options : cases) {
        const std::string line = Handshake(options);
        EXPECT_EQ(line.rfind("gate: handshake ok", 0), 0u) << line;
        EXPECT_FALSE(link_.NeedTokenID());
        EXPECT_EQ(host_.code.Code(), ++code);  // one answer frame each, the digit carries on
    }
}

TEST_F(GateHandshakeTest, MessagesAfterTheTokenReachTheHost) {
    const std::string header(44, 'A');
    const launcher::testing::ScratchFolder folder("gate_link");
    const auto script = folder / "gate_link_script.txt";
    std::ofstream(script) << "+ignored\nshort\n" << header << "body\n";
    expected_messages_ = {header};
    const std::string line = Handshake({"--after-handshake", script.string()});
    EXPECT_EQ(line.rfind("gate: handshake ok", 0), 0u) << line;
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].header, header);
    EXPECT_EQ(host_.messages[0].body, "body");
}

}  // namespace
}  // namespace launcher::ui
