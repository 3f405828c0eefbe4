// Runs the real `launcherctl serve --gate` on a free port of 127.0.0.1 and answers its token
// with the launcher's own gate session.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "core/gate/coder_key.hpp"
#include "core/gate/gate_session.hpp"
#include "core/profile/profile.hpp"
#include "ui/gate/gate_server_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

using launcher::gate::GateSession;
using launcher::testing::GateServerProcess;

// A blocking client socket with a receive time-out, so a broken server fails the test instead
// of hanging it.
class Client {
  public:
    // Failure to connect is recorded rather than asserted, so the test decides with Connected().
    // The 5-second receive limit turns a silent server into an empty Receive().
    explicit Client(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(fd_); }

    bool Connected() const { return connected_; }
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in the
    // test process. A failed ASSERT here returns only from Send.
    void Send(const std::string& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // One read; empty at the end of the stream or after the time-out.
    std::string Receive() {
        // One recv into a 4096-byte buffer; a frame larger than that arrives over several calls.
        char chunk[4096];
        const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
        // Every call counts, empty ones included, so loops can cap how long they wait with
        // Reads().
        ++reads_;
        return count > 0 ? std::string(chunk, static_cast<std::size_t>(count)) : std::string();
    }
    // Reads until the session answers the token; returns the answer payload (empty if none).
    std::string AnswerToken(GateSession& session) {
        // Chunks are fed to the session until it produces an answer. A token split across reads
        // builds up inside the session, and an empty read ends the loop with no answer.
        for (std::string data = Receive(); !data.empty(); data = Receive()) {
            if (auto answer = session.Feed(data).answer)
                return *answer;
        }
        return {};
    }
    int Reads() const { return reads_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    int reads_ = 0;
};

// The session is keyed from the embedded profile, the same way the launcher keys it.
GateSession LauncherSession() {
    return GateSession(launcher::gate::LoadHandshakeKeys(launcher::profile::Profile::Embedded()));
}

// An empty string stands for no line within the 5000 limit, which lets loops and StartsWith treat
// silence as a mismatch.
std::string NextLine(GateServerProcess& server) {
    return server.ReadLine(5000).value_or("");
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST(ServeGate, HandshakeThenScriptedFramesThenLoggedFrames) {
    const launcher::testing::ScratchFolder folder("serve_gate");
    const auto script = folder / "gate_script.txt";
    // The script has a line ending in CRLF, an empty line and a line ending in LF. The expected
    // frames show the CR dropped and the empty line skipped.
    std::ofstream(script) << "first-answer\r\n\nsecond-answer\n";
    GateServerProcess server(LAUNCHERCTL,
                             {"serve", "--gate", "127.0.0.1:0", "--after-handshake", script});
    ASSERT_GT(server.Port(), 0);
    Client client(server.Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(StartsWith(NextLine(server), "gate: connection from 127.0.0.1:"));

    GateSession session = LauncherSession();
    const std::string answer = client.AnswerToken(session);
    ASSERT_FALSE(answer.empty());
    // The answer is framed as # followed by a digit, the answer and !. The "#no-digit!" case below
    // shows the digit is required.
    client.Send("#0" + answer + "!");
    EXPECT_TRUE(StartsWith(NextLine(server), "gate: handshake ok from 127.0.0.1:"));

    // Reading goes on until at least 28 bytes have arrived. The two frames make 14 + 15 = 29
    // bytes. The 50-read cap bounds the wait if they never come.
    std::string scripted;
    while (scripted.size() < 28 && client.Reads() < 50)
        scripted += client.Receive();
    EXPECT_EQ(scripted, "#first-answer!#second-answer!");

    // Each frame gets a log line. The content of the second frame, between # and !, is the
    // character 2 and byte 0x01, which gives "(2 bytes, not printable)".
    client.Send("#1hello!#2\x01!");
    EXPECT_TRUE(StartsWith(NextLine(server), "gate: frame from 127.0.0.1:"));
    const std::string control = NextLine(server);
    EXPECT_NE(control.find("(2 bytes, not printable)"), std::string::npos) << control;
    // SIGTERM must end the server with status 0.
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST(ServeGate, WrongAnswersFail) {
    GateServerProcess server(LAUNCHERCTL, {"serve", "--gate", "127.0.0.1:0"});
    ASSERT_GT(server.Port(), 0);
    // The first wrong answer has the right shape but wrong content. The second lacks the digit
    // after #.
    const std::string wrong_answers[] = {"#0AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA!",
                                         "#no-digit!"};
    for (const std::string& wrong : wrong_answers) {
        // A new connection is made for each wrong answer, since the gate hangs up after a failed
        // handshake.
        Client client(server.Port());
        NextLine(server);  // connection
        // The token must arrive before the answer is sent, just as it does for the launcher.
        ASSERT_FALSE(client.Receive().empty());
        client.Send(wrong);
        EXPECT_TRUE(StartsWith(NextLine(server), "gate: handshake failed from 127.0.0.1:"))
            << wrong;
        EXPECT_EQ(client.Receive(), "");  // the gate hangs up
    }
}

TEST(ServeGate, SplitAndCorruptTokensStillHandshake) {
    const struct {
        std::vector<std::string> options;
        int min_reads;
    } cases[] = {
        {{"--split-token", "6"}, 2},
        {{"--corrupt-token"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"serve", "--gate", "127.0.0.1:0"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        GateServerProcess server(LAUNCHERCTL, arguments);
        ASSERT_GT(server.Port(), 0);
        Client client(server.Port());
        GateSession session = LauncherSession();
        const std::string answer = client.AnswerToken(session);
        ASSERT_FALSE(answer.empty()) << c.options[0];
        EXPECT_GE(client.Reads(), c.min_reads) << c.options[0];
        client.Send("#5" + answer + "!");
        std::string line;
        // Lines starting "gate: c", such as the connection line, are skipped; the first other line
        // must be the handshake result.
        while (StartsWith(line = NextLine(server), "gate: c")) {
        }
        EXPECT_TRUE(StartsWith(line, "gate: handshake ok")) << c.options[0] << ": " << line;
    }
}

TEST(ServeGate, ConcurrentConnectionsEachGetTheirOwnToken) {
    GateServerProcess server(LAUNCHERCTL, {"serve", "--gate", "127.0.0.1:0"});
    ASSERT_GT(server.Port(), 0);
    Client first(server.Port());
    Client second(server.Port());
    GateSession first_session = LauncherSession();
    GateSession second_session = LauncherSession();
    // Both connections exist before either is answered, and the second one answers first.
    // Different answers show that each connection got its own token.
    const std::string second_answer = second.AnswerToken(second_session);
    const std::string first_answer = first.AnswerToken(first_session);
    ASSERT_NE(first_answer, second_answer);
    second.Send("#0" + second_answer + "!");
    first.Send("#1" + first_answer + "!");
    int ok = 0;
    // The first line may take up to the full limit. After that a short limit of 500 ends the count
    // once the log goes quiet, and exactly two successes are expected.
    for (std::string line = NextLine(server); !line.empty();
         line = server.ReadLine(500).value_or(""))
        ok += StartsWith(line, "gate: handshake ok") ? 1 : 0;
    EXPECT_EQ(ok, 2);
}

TEST(ServeGate, RefusesBadArguments) {
    // The refused cases are an address without a port, --split-token 0, and a script file that
    // does not exist.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"serve", "--gate", "127.0.0.1"},
          {"serve", "--gate", "127.0.0.1:0", "--split-token", "0"},
          {"serve", "--gate", "127.0.0.1:0", "--after-handshake", "/nonexistent/script"}}) {
        GateServerProcess server(LAUNCHERCTL, arguments);
        // A port of 0 means the server never listened. A nonzero status shows it refused rather
        // than crashed silently.
        EXPECT_EQ(server.Port(), 0) << arguments.back();
        EXPECT_NE(server.Stop(0), 0) << arguments.back();
    }
}

}  // namespace

namespace {

// The gate's account answers (504 to 509) can be scripted: each arrives as a message the
// launcher decodes to the same ident and result.
TEST(ServeGate, ScriptedAccountAnswersReachTheLauncher) {
    // The coder comes from the embedded profile, so the script holds messages that the launcher
    // side can decode.
    const auto coder = launcher::gate::CreateDefaultCoder(launcher::profile::Profile::Embedded());
    const launcher::testing::ScratchFolder folder("serve_gate");
    const auto script = folder / "gate_account_answers.txt";
    {
        std::ofstream lines(script);
        // Idents run from 504 to 509, and each Recog is 505 - ident, which gives 1, 0, -1, -2, -3
        // and -4. Each encoded message becomes one line of the script.
        for (std::uint16_t ident = 504; ident <= 509; ++ident) {
            launcher::gate::TDefaultMessage answer;
            answer.Ident = ident;
            answer.Recog = 505 - ident;  // 1, 0 and refusal reasons below zero
            lines << coder.EncodeMessage(answer) << "\n";
        }
    }
    GateServerProcess server(LAUNCHERCTL,
                             {"serve", "--gate", "127.0.0.1:0", "--after-handshake", script});
    ASSERT_GT(server.Port(), 0);
    Client client(server.Port());
    GateSession session = LauncherSession();
    const std::string answer = client.AnswerToken(session);
    ASSERT_FALSE(answer.empty());
    client.Send("#0" + answer + "!");

    std::vector<launcher::gate::GateMessageText> messages;
    // Decoded messages are collected until all six arrive or 50 reads pass. Each Feed may yield
    // none, one or several messages.
    while (messages.size() < 6 && client.Reads() < 50) {
        for (auto& message : session.Feed(client.Receive()).messages)
            messages.push_back(std::move(message));
    }
    ASSERT_EQ(messages.size(), 6u);
    for (std::uint16_t ident = 504; ident <= 509; ++ident) {
        // Position ident - 504 assumes that messages arrive in script order.
        const auto decoded = coder.DecodeMessage(messages[ident - 504].header);
        EXPECT_EQ(decoded.Ident, ident);
        EXPECT_EQ(decoded.Recog, 505 - ident);
    }
}

}  // namespace
