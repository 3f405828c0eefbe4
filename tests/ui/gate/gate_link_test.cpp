#include "ui/gate/gate_link.hpp"

#include <filesystem>
#include <fstream>

#include "ui/gate/gate_link_fixture.hpp"
#include "ui/gate/gate_server_process.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::ui {
namespace {

TEST_F(GateLinkTest, ConnectSetsFlagsTextsAndCurrentServer) {
    LocalGate gate;
    auto server = Server("127.0.0.1", gate.Port(), "12");
    link_.ConnectServer(server.get());
    // Right after the call the link is only trying: the connected flag and the enabled buttons
    // both wait for the socket to connect.
    EXPECT_TRUE(link_.TryConnecting());
    EXPECT_FALSE(link_.Connected());
    EXPECT_TRUE(link_.NeedTokenID());
    EXPECT_EQ(host_.lines, (std::vector<Line>{{TMessageType::mtWaringin, "正在连接服务器"}}));
    EXPECT_EQ(host_.buttons, std::vector<bool>{false});
    EXPECT_TRUE(server->Active);
    // The Srvid text "12" arrives at the host as the number 12.
    EXPECT_EQ(host_.server_id, 12);
    // The coder's password is the server key decrypted back from what Server() encrypted.
    EXPECT_EQ(host_.coder.PassWord(), "server-key");
    const gate::TCurrentServer& current = link_.CurrentServer();
    EXPECT_EQ(current.CurServerName, "一区");
    EXPECT_EQ(current.CurServerKey, server->Key);
    EXPECT_EQ(current.CurServerIP, "127.0.0.1");
    EXPECT_EQ(current.CurServerPort, gate.Port());

    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(host_.lines.back().first, TMessageType::mtNormal);
    // The buttons turn on only once the connection stands, after the false sent at the start of
    // the attempt.
    EXPECT_EQ(host_.buttons, (std::vector<bool>{false, true}));
    EXPECT_TRUE(link_.Connected());
    EXPECT_FALSE(link_.TryConnecting());
    EXPECT_TRUE(link_.NeedTokenID());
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.Accepted() == 1; }, 60000));
    second.DropAll();
    ASSERT_TRUE(WaitForText("服务器连接断开"));
    EXPECT_EQ(host_.lines.back().first, TMessageType::mtError);
    EXPECT_FALSE(link_.Connected());
    EXPECT_TRUE(link_.NeedTokenID());
    EXPECT_EQ(host_.buttons.back(), false);
}

TEST_F(GateLinkTest, AnAbandonedAttemptReportsNothing) {
    // The port refuses connections, so this attempt would fail if it were not abandoned.
    const testing::RefusedPort port;
    auto refused = Server("127.0.0.1", port.Port());
    LocalGate gate;
    auto good = Server("127.0.0.1", gate.Port());
    link_.ConnectServer(refused.get());
    link_.ConnectServer(good.get());  // before the refusal arrives
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    // The wait gives a late refusal time to arrive; the expected lines hold no error, so the
    // abandoned attempt printed nothing.
    QTest::qWait(100);
    EXPECT_EQ(host_.Texts(),
              (std::vector<QString>{"正在连接服务器", "正在连接服务器", "服务器状态良好"}));
}

TEST_F(GateLinkTest, TreeShortcutForTheConnectedGateButComboReconnects) {
    LocalGate gate;
    auto server = Server("127.0.0.1", gate.Port());
    link_.ConnectServer(server.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    const std::size_t lines = host_.lines.size();
    // Picking the connected server again prints nothing but turns the buttons off and on again,
    // and opens no second connection.
    link_.ConnectServer(server.get());
    EXPECT_EQ(host_.lines.size(), lines);
    EXPECT_EQ(host_.buttons, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(link_.Connected());
    QTest::qWait(100);
    EXPECT_EQ(gate.Accepted(), 1);

    // Through the combo box the same server reconnects: the gate counts a second accept.
    link_.ServerComboboxChange(server.get(), false);
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(gate.Accepted(), 2);
}

// Two servers behind one gate: the game must get the one picked last. The same key keeps the
// connection; another key reconnects, since it codes the connection's messages.
TEST_F(GateLinkTest, AnotherServerOnTheConnectedGateBecomesCurrent) {
    LocalGate gate;
    auto first = Server("127.0.0.1", gate.Port(), "1");
    auto second = Server("127.0.0.1", gate.Port(), "2");
    second->DisplayName = "二区";
    link_.ConnectServer(first.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));

    // Same gate and same key: only the current server, the host's server id and the active flag
    // change, and the one connection stays.
    link_.ConnectServer(second.get());
    EXPECT_TRUE(link_.Connected());
    EXPECT_EQ(link_.CurrentServer().CurServerName, "二区");
    EXPECT_EQ(host_.server_id, 2);
    EXPECT_TRUE(second->Active);
    QTest::qWait(100);
    EXPECT_EQ(gate.Accepted(), 1);

    auto third = Server("127.0.0.1", gate.Port(), "3");
    third->DisplayName = "三区";
    third->Key =
        config::EncryptString("other-key", Profile().Require("blowfish", "key_text_password"));
    // A different key forces a new connection, since messages on the old one were coded with the
    // old key.
    link_.ConnectServer(third.get());
    ASSERT_TRUE(WaitForText("服务器状态良好"));
    EXPECT_EQ(gate.Accepted(), 2);
    EXPECT_EQ(link_.CurrentServer().CurServerName, "三区");
    EXPECT_EQ(link_.CurrentServer().CurServerKey, third->Key);
    EXPECT_EQ(host_.coder.PassWord(), "other-key");
    EXPECT_EQ(host_.server_id, 3);
}

TEST_F(GateLinkTest, SelectionsThatAreNotUsable) {
    // A node without a server (a group heading), a server without host, one without port.
    auto no_host = Server("", 7000);
    auto no_port = Server("127.0.0.1", 0);
    // Each case starts from empty records, so each unusable choice must on its own print the one
    // warning and turn the buttons off.
    for (TServerItem* server : {static_cast<TServerItem*>(nullptr), no_host.get(), no_port.get()}) {
        host_.lines.clear();
        host_.buttons.clear();
        link_.ConnectServer(server);
        EXPECT_EQ(host_.lines,
                  std::vector<Line>{Line(TMessageType::mtWaringin, "请选择服务器...")});
        EXPECT_EQ(host_.buttons, std::vector<bool>{false});
    }
    link_.ServerComboboxChange(nullptr, false);
    EXPECT_EQ(host_.lines.back().second, "请选择服务器...");
    EXPECT_FALSE(link_.TryConnecting());

    // While the version check runs the combo box is ignored entirely.
    const std::size_t buttons = host_.buttons.size();
    link_.ServerComboboxChange(no_host.get(), true);
    EXPECT_EQ(host_.buttons.size(), buttons);
}

TEST_F(GateLinkTest, BadSrvidIsReportedAndTheAttemptGoesOn) {
    LocalGate gate;
    // A Srvid that is not a number gets an error line naming it, and the host keeps its previous
    // id of 3, but the connection is still made.
    auto server = Server("127.0.0.1", gate.Port(), "七");
    host_.server_id = 3;
    link_.ConnectServer(server.get());
    EXPECT_EQ(host_.lines.back().first, TMessageType::mtError);
    EXPECT_TRUE(host_.lines.back().second.contains("七"));
    EXPECT_EQ(host_.server_id, 3);
    ASSERT_TRUE(WaitForText("服务器状态良好"));
}

TEST_F(GateLinkTest, SendGateTextOnlyWhileConnected) {
    // Nothing is connected, so no frame is coded and the sequence stays at 0.
    link_.SendGateText("payload");
    EXPECT_EQ(host_.code.Code(), 0);
}

// The handshake against the real local gate server.
class GateHandshakeTest : public GateLinkTest {
  protected:
    // Connects to a `launcherctl serve --gate` started with `options`; returns its log line
    // about the handshake.
    std::string Handshake(std::vector<std::string> options) {
        // Port 0 lets the server process pick a free port; a reported port of 0 means it did not
        // start, and the test gets "no server" instead of a handshake line.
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
                // ReadLine gives no value when no line is waiting, so the last line read is kept;
                // rfind with position 0 checks for a prefix only.
                line = server.ReadLine(0).value_or(line);
                return line.rfind("gate: handshake", 0) == 0;
            },
            60000);
        // The wait for host messages runs only when a test has set the messages it expects.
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
    // The fixture's host, and so its frame sequence, lasts for all three runs, so the count goes
    // 1, 2, 3 rather than starting again at 1.
    std::uint8_t code = 0;
    for (const auto& options : cases) {
        const std::string line = Handshake(options);
        EXPECT_EQ(line.rfind("gate: handshake ok", 0), 0u) << line;
        EXPECT_FALSE(link_.NeedTokenID());
        EXPECT_EQ(host_.code.Code(), ++code);  // one answer frame each, the digit carries on
    }
}

TEST_F(GateHandshakeTest, MessagesAfterTheTokenReachTheHost) {
    // The header is 44 characters; the host must get the script line split into that header and
    // the rest as body.
    const std::string header(44, 'A');
    const launcher::testing::ScratchFolder folder("gate_link");
    const auto script = folder / "gate_link_script.txt";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the server reads it.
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
