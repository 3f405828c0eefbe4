// A gate account answer sent by the local gate after the handshake reaches the running
// launcher, which shows it in a message box (and traces it).
#include "launcher_fixture.hpp"

namespace launcher::testing {
namespace {

TEST_F(LauncherEndToEnd, ShowsTheGatesAccountAnswer) {
    // The catalogue names no server key, so the gate's header uses the profile's default key.
    Program encode(LAUNCHERCTL, {"gate", "encode-header", "--ident", "509", "--recog", "5"});
    ASSERT_EQ(encode.WaitForExit(), 0) << encode.StandardError().toStdString();
    const QString header = encode.Lines().value(0).trimmed();
    ASSERT_EQ(header.size(), 44) << header.toStdString();
    const QString script = folder_.path() + "/after-handshake.txt";
    WriteText(script,
              "+ignored\n" + header.left(43).toStdString() + "\n" + header.toStdString() + "\n");

    const GatePeers peers = ServeCatalogueWithGate({"--after-handshake", script});
    ASSERT_GT(peers.gate_port, 0);
    const QString launcher = Pack("帐号应答", peers.base + "/mod2.json");
    Program run(launcher, {}, LauncherEnvironment(folder_.path()));
    const QString line = run.WaitForLine("message: ");
    EXPECT_EQ(line, "message: error | 提示信息 | 未知错误！") << run.StandardError().toStdString();
    // The marked and the short payload showed nothing.
    EXPECT_EQ(run.Lines().filter("message: ").size(), 1);
}

}  // namespace
}  // namespace launcher::testing
