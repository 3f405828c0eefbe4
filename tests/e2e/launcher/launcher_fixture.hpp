/*
 * Each end-to-end test gets its own temporary folder, a launcherctl peer serving a two-step
 * catalogue (mod.json naming srvlist.json), and helpers that pack the real launcher with a
 * generated config. SetUp must run first, since Pack and ServeCatalogueWithGate write into the
 * folder_ and root_ it prepares. ServeCatalogueWithGate starts a second peer over the same root,
 * so files it writes there are served by both peers.
 */
#pragma once
// The end-to-end tests' fixture: a folder of their own, local peers serving a catalogue, and
// launchers packed from the real program.

#include <gtest/gtest.h>

#include <memory>

#include "launcher_process.hpp"

namespace launcher::testing {

// Three servers in two groups; the ports, and the last server's state, are JSON strings rather
// than numbers.
const char kServerList[] = R"({"srvRoot":"example.test","custom":{"hideCopyright":0},
  "serverGroup":[{"tag":1,"name":"电信一区"},{"tag":2,"name":"网通一区"}],
  "serverData":[
    {"tag":1,"srvid":"11","srvname":"龙城","srvip":"127.0.0.1","port":"7101","state":2},
    {"tag":1,"srvid":"12","srvname":"比奇","srvip":"127.0.0.1","port":"7102","state":1},
    {"tag":2,"srvid":"21","srvname":"盟重","srvip":"127.0.0.1","port":"7201","state":"4"}]})";

class LauncherEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        root_ = folder_.path() + "/www";
        QDir().mkpath(root_);
        http_ = std::make_unique<Program>(
            LAUNCHERCTL, QStringList{"serve", "--http", "127.0.0.1:0", "--root", root_});
        // Port 0 lets the system pick a free port, which PortOf reads back from the peer's line; a
        // line that never comes gives 0, caught just below.
        const int port = PortOf(http_->WaitForLine("listening on"));
        ASSERT_GT(port, 0);
        base_ = QString("http://127.0.0.1:%1").arg(port);
        // The entry's srvlist points back at this same peer, so a launcher fetches mod.json first,
        // then srvlist.json.
        WriteText(root_ + "/mod.json", R"({"resVer":"1","modData":[{"srvlist":")" +
                                           (base_ + "/srvlist.json").toStdString() +
                                           R"(","winURL":""}]})");
        WriteText(root_ + "/srvlist.json", kServerList);
    }

    // Packs the launcher with this title and these catalogue addresses (forced: any skin bytes).
    QString Pack(const QString& title, const QString& main_url, const QString& backup = "",
                 const QString& skin = "", bool force = false) {
        // Config and packed launcher are named after the title, so the title must be usable as a
        // file name, and packing one title twice overwrites the first.
        const QString config = folder_.path() + "/" + title + ".json";
        WriteText(config, QString(R"({"Title":"%1","ServerListURL":"%2","ServerListURL2":"%3",)"
                                  R"("sAppName":"MirLauncher","nGMNum":7,"nGMChannel":3})")
                              .arg(title, main_url, backup)
                              .toStdString());
        const QString packed = folder_.path() + "/" + title;
        QStringList arguments{"pack", "--launcher", LAUNCHER, "--config", config, "-o", packed};
        if (!skin.isEmpty())
            arguments << "--skin" << skin;
        if (force)
            arguments << "--force";
        Program pack(LAUNCHERCTL, arguments);
        // EXPECT rather than ASSERT, since gtest allows ASSERT only in functions returning void; a
        // failed pack still returns the path.
        EXPECT_EQ(pack.WaitForExit(), 0) << pack.StandardError().toStdString();
        return packed;
    }

    struct GatePeers {
        std::unique_ptr<Program> program;
        QString base;  // the catalogue's address
        int gate_port = 0;
    };
    // Local peers serving a catalogue whose second server is the login gate they also run;
    // `gate_options` go to the gate (a script of frames sent after the handshake, say).
    GatePeers ServeCatalogueWithGate(const QStringList& gate_options = {}) {
        GatePeers peers;
        peers.program = std::make_unique<Program>(
            LAUNCHERCTL, QStringList{"serve", "--http", "127.0.0.1:0", "--root", root_, "--gate",
                                     "127.0.0.1:0"} + gate_options);
        // WaitForLine searches every line collected so far, so the order in which the two
        // "listening" lines arrive does not matter.
        const int http_port = PortOf(peers.program->WaitForLine("listening on http://"));
        peers.gate_port = PortOf(peers.program->WaitForLine("listening on gate://"));
        peers.base = QString("http://127.0.0.1:%1").arg(http_port);
        WriteText(root_ + "/mod2.json", R"({"modData":[{"srvlist":")" +
                                            (peers.base + "/srv2.json").toStdString() + R"("}]})");
        // The second entry carries the gate's port; the first points at port 1.
        WriteText(
            root_ + "/srv2.json",
            QString(
                R"({"custom":{},"serverGroup":[{"tag":1,"name":"测试区"}],"serverData":[)"
                R"({"tag":1,"srvid":"9","srvname":"没有网关","srvip":"127.0.0.1","port":1,"state":2},)"
                R"({"tag":1,"srvid":"8","srvname":"一线天","srvip":"127.0.0.1","port":%1,"state":1}]})")
                .arg(peers.gate_port)
                .toStdString());
        return peers;
    }

    // Members are destroyed in reverse order, so http_'s process is killed before the temporary
    // folder is removed.
    QTemporaryDir folder_;
    QString root_;
    QString base_;
    std::unique_ptr<Program> http_;
};

}  // namespace launcher::testing
