#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "launcher_fixture.hpp"
#include "support/refused_port.hpp"

namespace launcher::testing {
namespace {

TEST_F(LauncherEndToEnd, FillsTheServerTreeFromTheLocalCatalogue) {
    // The first backup is never needed; the main address works.
    const QString launcher = Pack("传奇端到端", base_ + "/mod.json", base_ + "/missing.json");
    Program run(launcher, {}, LauncherEnvironment(folder_.path()));
    ASSERT_FALSE(run.WaitForLine("服务器列表信息获取完毕").isEmpty()) << run.StandardError().toStdString();
    const QStringList lines = run.Lines();
    EXPECT_TRUE(lines.contains("tree group: 电信一区"));
    EXPECT_TRUE(lines.contains("tree server: 比奇-新服 (selected)"));  // last first in its group
    EXPECT_TRUE(lines.contains("tree server: 龙城-畅通"));
    EXPECT_TRUE(lines.contains("tree server: 盟重-维护"));
    EXPECT_TRUE(lines.contains("status 0: 更新登陆器列表完成..."));
    // No update items: the system run never reports its completion.
    EXPECT_FALSE(lines.contains("status 0: 关键更新已完成,可以进入游戏了"));
    EXPECT_TRUE(QFileInfo::exists(folder_.path() + "/diagnostics/launcher.png"));

    run.Terminate();  // ends like a confirmed close: the settings are saved
    EXPECT_EQ(run.WaitForExit(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder_.path() + "/tmp//传奇端到端.ini"));
    EXPECT_FALSE(http_->WaitForLine("GET /missing.json", 100).size());
}

TEST_F(LauncherEndToEnd, TraceNamesTheCauseOfEachCatalogueFailure) {
    WriteText(root_ + "/broken.json", "{\"modData\":\n  [oops]}");
    WriteText(root_ + "/nocustom.json", R"({"serverGroup":[],"serverData":[]})");
    WriteText(root_ + "/mod3.json", R"({"modData":[{"srvlist":")" +
                                        (base_ + "/nocustom.json").toStdString() + R"("}]})");
    const RefusedPort refused_port;
    const QString refused = QString("http://127.0.0.1:%1/mod.json").arg(refused_port.Port());
    const struct {
        QString main, backup;
        QStringList causes;
    } cases[] = {
        {base_ + "/missing.json", base_ + "/broken.json",
         {"catalogue: " + base_ + "/missing.json: HTTP status 404",
          "catalogue: " + base_ + "/broken.json: not JSON: line 2, column 4"}},
        {base_ + "/mod3.json", "",
         {"catalogue: " + base_ + "/nocustom.json: the server list has no \"custom\""}},
        // The transfer's own cause, not the size limit it never reached.
        {refused, base_ + "/mod.json", {"catalogue: " + refused + ": Failed to connect"}},
    };
    for (const auto& c : cases) {
        Program run(Pack("目录失败", c.main, c.backup), {}, LauncherEnvironment(folder_.path()));
        for (const QString& cause : c.causes)
            EXPECT_FALSE(run.WaitForLine(cause).isEmpty()) << cause.toStdString() << "\n"
                                                           << run.Lines().join("\n").toStdString();
        run.Terminate();
        run.WaitForExit();
    }
}

// A catalogue that cannot be read is tried again by itself, with a countdown on the status
// line and a trace line for each try, until a try loads it and fills the tree.
TEST_F(LauncherEndToEnd, TriesTheCatalogueAgainUntilItLoads) {
    QProcessEnvironment environment = LauncherEnvironment(folder_.path());
    environment.insert("LAUNCHER_CATALOGUE_RETRY_MS", "300,600");
    Program run(Pack("目录重试", base_ + "/later.json"), {}, environment);
    const QString countdown = "status 2: 获取服务器列表失败，1秒后自动重试";
    // Published only after the first try and two retries have failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.Lines().filter(countdown).size() >= 3; }, 60000))
        << run.Lines().join("\n").toStdString();
    QFile::copy(root_ + "/mod.json", root_ + "/later.json");

    EXPECT_FALSE(run.WaitForLine("tree server: 比奇-新服 (selected)").isEmpty());
    QTest::qWait(800);  // longer than the last wait, which repeats
    const QStringList lines = run.Lines();
    EXPECT_EQ(lines.filter("catalogue retry:"),
              (QStringList{"catalogue retry: 1 after 300 ms", "catalogue retry: 2 after 600 ms",
                           "catalogue retry: 3 after 600 ms"}));
    EXPECT_TRUE(lines.contains("status 0: 服务器列表信息获取完毕"));
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

TEST_F(LauncherEndToEnd, ConnectsAnswersTheTokenAndStartsTheGame) {
    const GatePeers peers = ServeCatalogueWithGate();
    ASSERT_GT(peers.gate_port, 0);
    const QString base = peers.base;
    const int gate_port = peers.gate_port;

    // The client directory beside the launcher, with a stand-in Game.exe.
    const QString client = folder_.path() + "/GameClient3";
    QDir().mkpath(client);
    ASSERT_TRUE(QFile::copy(FAKE_GAME, client + "/Game.exe"));
    const QString launcher = Pack("开始游戏", base + "/mod2.json");
    QProcessEnvironment environment = LauncherEnvironment(folder_.path());
    environment.insert("LAUNCHER_AUTO_START", "1");
    environment.insert("FAKE_GAME_RECORD", folder_.path() + "/game.json");
    // The resolution the player chose in an earlier run ("1366x768").
    WriteText(folder_.path() + "/tmp/开始游戏.ini", "[Client]\r\nResolution=4\r\n");

    Program run(launcher, {}, environment);
    EXPECT_FALSE(run.WaitForLine("服务器状态良好").isEmpty()) << run.StandardError().toStdString();
    EXPECT_FALSE(peers.program->WaitForLine("gate: handshake ok").isEmpty());
    EXPECT_EQ(run.WaitForExit(), 0);  // the launcher ends once the game runs
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(folder_.path() + "/game.json"); }, 30000));

    QFile record_file(folder_.path() + "/game.json");
    ASSERT_TRUE(record_file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(record_file.readAll()).object();
    EXPECT_EQ(record["cwd"].toString(), client);
    EXPECT_TRUE(record["env_json_hex"].toString().startsWith("346d654a6e50796c"));  // "4meJnPyl"
    const QJsonArray argv = record["argv"].toArray();
    ASSERT_EQ(argv.size(), 2);
    EXPECT_EQ(argv[1].toString().size(), 1032);

    Program decode(LAUNCHERCTL, {"params", "decode", argv[1].toString()});
    ASSERT_EQ(decode.WaitForExit(), 0);
    const QJsonObject params =
        QJsonDocument::fromJson(decode.Lines().join("\n").toUtf8()).object();
    EXPECT_EQ(params["ServerName"].toString(), "一线天");
    EXPECT_EQ(params["ServerAddress"].toString(), "127.0.0.1");
    EXPECT_EQ(params["ServerPort"].toInt(), gate_port);
    EXPECT_EQ(params["ServerKey"].toString(), "");
    EXPECT_EQ(params["ScreenWidth"].toInt(), 1366);
    EXPECT_EQ(params["ScreenHeight"].toInt(), 768);

    // The launcher placed its copy in the client directory and its shortcut on the desktop.
    EXPECT_TRUE(QFileInfo::exists(client + "/MirLauncher.exe"));
    EXPECT_TRUE(QFileInfo::exists(folder_.path() + "/home/Desktop/MirLauncher.desktop"));
}

TEST_F(LauncherEndToEnd, OneLauncherPerTitle) {
    const QString first = Pack("甲", "local");
    const QString other = Pack("乙", "local");
    const QProcessEnvironment environment = LauncherEnvironment(folder_.path());
    Program running(first, {}, environment);
    ASSERT_FALSE(running.WaitForLine("tree server:").isEmpty());

    Program second(first, {}, environment);
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_TRUE(second.Lines().filter("tree").isEmpty());  // it built no window
    EXPECT_FALSE(running.WaitForLine("brought to the front").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + "/tmp//甲.ini"));  // nothing saved yet

    Program beside(other, {}, environment);
    EXPECT_FALSE(beside.WaitForLine("tree server:").isEmpty());
    beside.Terminate();
    running.Terminate();
    EXPECT_EQ(beside.WaitForExit(), 0);
    EXPECT_EQ(running.WaitForExit(), 0);
}

TEST_F(LauncherEndToEnd, UnconfiguredLauncherSaysSoAndOpensNoWindow) {
    Program run(LAUNCHER, {}, LauncherEnvironment(folder_.path()));
    EXPECT_EQ(run.WaitForExit(), 1);
    EXPECT_TRUE(run.StandardError().contains("is not a configured launcher"));
    EXPECT_TRUE(run.Lines().isEmpty());
}

}  // namespace
}  // namespace launcher::testing
