// The packed launcher brings a fresh client folder up to date from a local package server:
// the package pipeline with its progress trace, then the system update items.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "launcher_process.hpp"
#include "support/make_archive.hpp"

namespace launcher::testing {
namespace {

TEST(LauncherUpdate, DownloadsAndUnpacksThePackageWithLiveProgressThenRunsTheItems) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path() + "/www";
    QDir().mkpath(root + "/win");
    ASSERT_TRUE(MakeArchive(
        "zip", (root + "/win/mod_tarn.zip").toStdString(),
        {"data/", "data/map.wzl=" + Noise(100000), "data/地图/说明.txt=zh", "Game.exe=stand-in"}));
    WriteText(root + "/win/mod_tarn_version.txt", R"({"version":"1.0"})");
    WriteText(root + "/a.pak", "item");
    Program peers(LAUNCHERCTL,
                  {"serve", "--http", "127.0.0.1:0", "--root", root, "--throttle", "200000"});
    const int port = PortOf(peers.WaitForLine("listening on http://"));
    ASSERT_GT(port, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    WriteText(root + "/mod.json",
              R"({"resVer":"?v=1","modData":[{"srvlist":")" + base + R"(/srv.json","winURL":")" +
                  base + R"(/win/"}],"updateItems":[{"Url":")" + base +
                  R"(/a.pak","FileName":"a.pak","Path":"$data","DownType":0}]})");
    WriteText(root + "/srv.json",
              R"({"custom":{},"serverGroup":[{"tag":1,"name":"区"}],"serverData":[]})");
    const QString config = folder.path() + "/config.json";
    WriteText(config, R"({"Title":"更新测试","ServerListURL":")" + base +
                          R"(/mod.json","sAppName":"MirLauncher","nGMNum":7,"nGMChannel":4})");
    const QString launcher = folder.path() + "/更新测试";
    Program pack(LAUNCHERCTL, {"pack", "--launcher", LAUNCHER, "--config", config, "-o", launcher});
    ASSERT_EQ(pack.WaitForExit(), 0) << pack.StandardError().toStdString();

    Program run(launcher, {}, LauncherEnvironment(folder.path()));
    EXPECT_FALSE(run.WaitForLine("progress: 正在下载 mod_tarn.zip (").isEmpty());
    EXPECT_FALSE(run.WaitForLine("status 0: 关键更新已完成,可以进入游戏了").isEmpty());
    EXPECT_FALSE(run.WaitForLine("progress: 更新完成...", 30000).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(folder.path() + "/diagnostics/updated.png"); }, 10000));
    const QStringList lines = run.Lines();
    const QRegularExpression line_form(R"(^progress: .* \| cur \d+/\d+ \| all \d+/\d+$)");
    for (const QString& line : lines) {
        if (line.startsWith("progress: ")) {
            EXPECT_TRUE(line_form.match(line).hasMatch()) << line.toStdString();
        }
    }
    EXPECT_TRUE(lines.contains("status 0: 更新完成：a.pak"));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/diagnostics/update.png"));

    const QString client = folder.path() + "/GameClient4";
    EXPECT_EQ(QFileInfo(client + "/data/map.wzl").size(), 100000);
    EXPECT_TRUE(QFileInfo::exists(client + "/data/地图/说明.txt"));
    EXPECT_TRUE(QFileInfo::exists(client + "/mod_tarn_version.txt"));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/data/a.pak"));  // no resource folder set
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

}  // namespace
}  // namespace launcher::testing
