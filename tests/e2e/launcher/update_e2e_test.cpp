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

// The package server is throttled so that mod_tarn.zip arrives over time rather than at once, and
// the progress lines checked below come while it downloads.
TEST(LauncherUpdate, DownloadsAndUnpacksThePackageWithLiveProgressThenRunsTheItems) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path() + "/www";
    QDir().mkpath(root + "/win");
    ASSERT_TRUE(MakeArchive(
        "zip", (root + "/win/mod_tarn.zip").toStdString(),
        {"data/", "data/map.wzl=" + Noise(100000), "data/地图/说明.txt=zh", "Game.exe=stand-in"}));
    ASSERT_TRUE(MakeArchive("zip", (root + "/win/mod_tarn_patch.zip").toStdString(),
                            {"data/patch.txt=p"}));
    WriteText(root + "/win/mod_tarn_version.txt", R"({"version":"1.0"})");
    WriteText(root + "/a.pak", "item");
    Program peers(LAUNCHERCTL,
                  {"serve", "--http", "127.0.0.1:0", "--root", root, "--throttle", "200000"});
    const int port = PortOf(peers.WaitForLine("listening on http://"));
    // PortOf gives no positive port when that line is missing or unreadable, and every address
    // below would then be wrong.
    ASSERT_GT(port, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // The catalogue points at the server list and at /win/ for the package, its version document
    // and its patch, and names one item, a.pak, whose Path is $data.
    WriteText(root + "/mod.json",
              R"({"resVer":"?v=1","modData":[{"srvlist":")" + base + R"(/srv.json","winURL":")" +
                  base + R"(/win/"}],"updateItems":[{"Url":")" + base +
                  R"(/a.pak","FileName":"a.pak","Path":"$data","DownType":0}]})");
    WriteText(root + "/srv.json",
              R"({"custom":{},"serverGroup":[{"tag":1,"name":"区"}],"serverData":[]})");
    const QString config = folder.path() + "/config.json";
    // The client folder checked below is GameClient4, matching nGMChannel 4 here.
    WriteText(config, R"({"Title":"更新测试","ServerListURL":")" + base +
                          R"(/mod.json","sAppName":"MirLauncher","nGMNum":7,"nGMChannel":4})");
    const QString launcher = folder.path() + "/更新测试";
    // Packed without --release-key, so the launcher takes these unsigned documents as they are.
    Program pack(LAUNCHERCTL, {"pack", "--launcher", LAUNCHER, "--config", config, "-o", launcher});
    ASSERT_EQ(pack.WaitForExit(), 0) << pack.StandardError().toStdString();

    Program run(launcher, {}, LauncherEnvironment(folder.path()));
    // The waits run in order: a download progress line for the package first, then the message
    // that the critical update is done and the game can be entered, then the final progress line.
    // A line that came earlier than one waited for before it would not be found.
    EXPECT_FALSE(run.WaitForLine("progress: 正在下载 mod_tarn.zip (").isEmpty());
    EXPECT_FALSE(run.WaitForLine("status 0: 关键更新已完成,可以进入游戏了").isEmpty());
    // The final progress line follows the system update items, so it gets a longer wait, 30000 ms.
    EXPECT_FALSE(run.WaitForLine("progress: 更新完成...", 30000).isEmpty());
    // The updated.png screenshot under diagnostics may be written after the last line, so the test
    // polls for it for up to 60000 ms before reading the lines.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(folder.path() + "/diagnostics/updated.png"); }, 60000));
    const QStringList lines = run.Lines();
    // Every progress line must end with the current file's count and the overall count, each as
    // n/m. The loop checks each one, not just the first.
    const QRegularExpression line_form(R"(^progress: .* \| cur \d+/\d+ \| all \d+/\d+$)");
    for (const QString& line : lines) {
        if (line.startsWith("progress: ")) {
            EXPECT_TRUE(line_form.match(line).hasMatch()) << line.toStdString();
        }
    }
    // The item a.pak is reported by its FileName with status 0 once it arrives.
    EXPECT_TRUE(lines.contains("status 0: 更新完成：a.pak"));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/diagnostics/update.png"));

    const QString client = folder.path() + "/GameClient4";
    // The package entry was 100000 bytes of noise, so the size shows it was unpacked whole.
    EXPECT_EQ(QFileInfo(client + "/data/map.wzl").size(), 100000);
    EXPECT_TRUE(QFileInfo::exists(client + "/data/地图/说明.txt"));
    EXPECT_TRUE(QFileInfo::exists(client + "/data/patch.txt"));
    EXPECT_TRUE(QFileInfo::exists(client + "/mod_tarn_version.txt"));
    // With Path $data and no resource folder set, the item lands in data/ under the launcher's
    // folder, not in the client folder.
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/data/a.pak"));  // no resource folder set
    run.Terminate();
    // Terminating the launcher is expected to end it with exit code 0.
    EXPECT_EQ(run.WaitForExit(), 0);
}

// First start: the patch is not published yet, one item's download differs from its Code and
// another is no package: each is reported as failed and nothing claims the update complete.
// Second start, once the operator has published them: all of it arrives, and only now does
// the client's version copy move on.
TEST(LauncherUpdate, WhatFailedOnOneStartIsFetchedOnTheNext) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path() + "/www";
    QDir().mkpath(root + "/win");
    ASSERT_TRUE(MakeArchive("zip", (root + "/win/mod_tarn.zip").toStdString(),
                            {"Game.exe=stand-in", "base.txt=base"}));
    // Version "2" is what the client's copy of the version document will hold once every part of
    // the update has arrived.
    WriteText(root + "/win/mod_tarn_version.txt", R"({"version":"2"})");
    // On the first start good.pak is served with a body the launcher must refuse against its Code;
    // the body written for the second start is the one it accepts.
    WriteText(root + "/good.pak", "tampered");
    // This item asks for unzipping ("Zip":true), but its body is no archive, so inner.txt cannot
    // be produced on the first start.
    WriteText(root + "/pack.rar", "not an archive");
    Program peers(LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", root});
    const int port = PortOf(peers.WaitForLine("listening on http://"));
    ASSERT_GT(port, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    WriteText(root + "/mod.json",
              R"({"resVer":"","modData":[{"srvlist":")" + base + R"(/srv.json","winURL":")" +
                  base + R"(/win/"}],"updateItems":[{"Url":")" + base +
                  R"(/good.pak","FileName":"good.pak","Code":"5F4DCC3B5AA765D61D8327DEB882CF99",)"
                  R"("DownType":0},{"Url":")" + base +
                  R"(/pack.rar","FileName":"inner.txt","Zip":true,"DownType":0}]})");
    WriteText(root + "/srv.json",
              R"({"custom":{},"serverGroup":[{"tag":1,"name":"区"}],"serverData":[]})");
    const QString config = folder.path() + "/config.json";
    WriteText(config, R"({"Title":"两次启动","ServerListURL":")" + base +
                          R"(/mod.json","sAppName":"MirLauncher","nGMNum":7,"nGMChannel":4})");
    const QString launcher = folder.path() + "/两次启动";
    Program pack(LAUNCHERCTL, {"pack", "--launcher", LAUNCHER, "--config", config, "-o", launcher});
    ASSERT_EQ(pack.WaitForExit(), 0) << pack.StandardError().toStdString();
    const QString client = folder.path() + "/GameClient4";
    const QString copy = client + "/mod_tarn_version.txt";

    {
        Program run(launcher, {}, LauncherEnvironment(folder.path()));
        // The test waits for the count of failed critical files before the patch failure. The
        // patch failure is given 30000 ms, since the patch is only asked for once the base package
        // has been handled.
        EXPECT_FALSE(run.WaitForLine("status 1: 2个关键文件更新失败，请重新启动登陆器再试").isEmpty());
        EXPECT_FALSE(run.WaitForLine("status 1: 更新失败：mod_tarn_patch.zip", 30000).isEmpty());
        const QStringList lines = run.Lines();
        EXPECT_TRUE(lines.contains("status 1: 更新失败：good.pak"));
        EXPECT_TRUE(lines.contains("status 1: 更新失败：inner.txt"));
        // A failed item must not also be reported as done, and the overall completion message must
        // not appear.
        EXPECT_FALSE(lines.contains("status 0: 更新完成：good.pak"));
        EXPECT_FALSE(lines.contains("status 0: 关键更新已完成,可以进入游戏了"));
        run.Terminate();
        EXPECT_EQ(run.WaitForExit(), 0);
    }
    // The base package itself was published, so it is unpacked even though the start as a whole
    // failed.
    EXPECT_TRUE(QFileInfo::exists(client + "/base.txt"));
    // The version copy is only written once everything succeeded, so a failed start leaves it
    // absent. That absence is why the next start fetches again.
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The refused good.pak body is not left in the launcher's folder.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/good.pak"));

    // Now the missing patch is published, good.pak gets the accepted body and pack.rar becomes a
    // real rar5 archive holding inner.txt.
    ASSERT_TRUE(MakeArchive("zip", (root + "/win/mod_tarn_patch.zip").toStdString(),
                            {"patched.txt=patched"}));
    WriteText(root + "/good.pak", "password");
    ASSERT_TRUE(MakeArchive("rar5", (root + "/pack.rar").toStdString(), {"inner.txt=in"}));
    {
        Program run(launcher, {}, LauncherEnvironment(folder.path()));
        EXPECT_FALSE(run.WaitForLine("status 0: 关键更新已完成,可以进入游戏了").isEmpty());
        // The version copy may be written after the completion line, so the test polls for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(copy); }, 30000));
        run.Terminate();
        EXPECT_EQ(run.WaitForExit(), 0);
    }
    QFile patched(client + "/patched.txt");
    EXPECT_TRUE(patched.open(QIODevice::ReadOnly));
    EXPECT_EQ(patched.readAll(), "patched");
    QFile good(folder.path() + "/good.pak");
    EXPECT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll(), "password");
    // The item names no Path, so inner.txt is unpacked into the launcher's own folder.
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/inner.txt"));
}

}  // namespace
}  // namespace launcher::testing
