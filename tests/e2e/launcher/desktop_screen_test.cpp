// The demo launcher on a plain X desktop: a virtual screen with a window manager and no
// compositor, where see-through pixels show black. What it shows there must be what
// `launcherctl skin preview` draws.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "launcher_fixture.hpp"
#include "x_display_turn.hpp"

namespace launcher::testing {
namespace {

// The demo skin's parts whose content lives: the server tree, the news browser, the status line,
// the resolution list, the two progress bars and the account field, which has the keyboard focus
// (its frame and caret) on screen only.
const QRect kLiveParts[] = {{36, 134, 196, 312}, {260, 134, 364, 312}, {36, 470, 828, 20},
                            {700, 202, 160, 22}, {104, 496, 756, 12},  {104, 516, 756, 12},
                            {700, 138, 160, 24}};

bool IsLive(const QPoint& point) {
    for (const QRect& part : kLiveParts) {
        if (part.contains(point))
            return true;
    }
    return false;
}

class DesktopScreen : public LauncherEndToEnd {
  protected:
    void SetUp() override {
        LauncherEndToEnd::SetUp();
        // The server picks a free display and names it on the given descriptor. It must not
        // reset when its last client leaves: a wmctrl that asks before openbox has connected
        // would otherwise make it drop openbox's new connection, and openbox ends.
        xvfb_ = std::make_unique<Program>(
            "Xvfb", QStringList{"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten",
                                "tcp", "-noreset"});
        const QString number = xvfb_->WaitForLine("").trimmed();
        ASSERT_FALSE(number.isEmpty()) << xvfb_->StandardError().toStdString();
        display_ = ":" + number;
        QProcessEnvironment environment = Environment();
        window_manager_ =
            std::make_unique<Program>("openbox", QStringList{"--sm-disable"}, environment);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Run("wmctrl", {"-m"}) == 0; }, 60000))
            << "no window manager on " << display_.toStdString() << "; openbox "
            << window_manager_->State() << ", it said: "
            << window_manager_->StandardError().toStdString() << "; the X server "
            << xvfb_->State() << ", it said: " << xvfb_->StandardError().toStdString();
        // The pointer rests off the window, so no button shows its hover picture.
        ASSERT_EQ(Run("xdotool", {"mousemove", "0", "0"}), 0);
    }

    void TearDown() override {
        window_manager_.reset();
        if (xvfb_)
            StopXServer(*xvfb_);
        LauncherEndToEnd::TearDown();
    }

    QProcessEnvironment Environment() {
        QProcessEnvironment environment = LauncherEnvironment(folder_.path());
        environment.insert("DISPLAY", display_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        return environment;
    }

    int Run(const QString& program, const QStringList& arguments) {
        Program run(program, arguments, Environment());
        return run.WaitForExit(60000);
    }

    // The demo skin: skin_art's pictures and the demo's text form, compiled.
    QString DemoSkin() {
        const QString assets = folder_.path() + "/assets", skin = folder_.path() + "/skin.bin";
        Program art(SKIN_ART, {assets}, LauncherEnvironment(folder_.path()));
        EXPECT_EQ(art.WaitForExit(60000), 0) << art.StandardError().toStdString();
        Program compile(LAUNCHERCTL,
                        {"skin", "compile", DEMO_SKIN_FORM, "--assets", assets, "-o", skin});
        EXPECT_EQ(compile.WaitForExit(60000), 0) << compile.StandardError().toStdString();
        return skin;
    }

    // What `program` prints, one line each, once it has ended.
    QStringList Output(const QString& program, const QStringList& arguments) {
        Program run(program, arguments, Environment());
        run.WaitForExit(60000);
        return run.Lines();
    }

    // Moves the pointer to `at` on the screen and clicks there.
    void Click(const QPoint& at) {
        ASSERT_EQ(Run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                  "click", "1"}),
                  0);
    }

    XDisplayTurn turn_;  // first made, last let go
    std::unique_ptr<Program> xvfb_;
    std::unique_ptr<Program> window_manager_;
    QString display_;
};

TEST_F(DesktopScreen, TheDemoLauncherShowsWhatThePreviewDraws) {
    const QString skin = DemoSkin();
    const QString launcher = Pack("演示", base_ + "/mod.json", "", skin);
    const QString preview_path = folder_.path() + "/preview.png";
    Program preview(LAUNCHERCTL, {"skin", "preview", skin, "-o", preview_path});
    ASSERT_EQ(preview.WaitForExit(60000), 0) << preview.StandardError().toStdString();

    Program run(launcher, {}, Environment());
    ASSERT_FALSE(run.WaitForLine("event: window painted", 30000).isEmpty())
        << run.StandardError().toStdString();
    ASSERT_FALSE(run.WaitForLine("tree server: ", 30000).isEmpty());
    QTest::qWait(1500);  // the window manager maps and the window settles
    const QRegularExpressionMatch at =
        QRegularExpression("window: (-?\\d+),(-?\\d+) ").match(run.WaitForLine("window: "));
    ASSERT_TRUE(at.hasMatch());
    const QString shot_path = folder_.path() + "/screen.png";
    const QImage expected = QImage(preview_path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), QSize(900, 560));
    // The window's outline: the backdrop's picture where it covers the desktop fully.
    const QImage outline(folder_.path() + "/assets/background.png");
    ASSERT_EQ(outline.size(), expected.size());
    const QPoint origin(at.captured(1).toInt(), at.captured(2).toInt());
    QImage screen;
    int differing = 0;
    QString first;
    // A loaded machine may not have finished drawing at the first shot: up to ten, a second
    // apart (three were too few in a full parallel test run).
    for (int shot = 0; shot < 10 && (shot == 0 || differing > 0); ++shot) {
        if (shot > 0)
            QTest::qWait(1000);
        ASSERT_EQ(Run("import", {"-window", "root", shot_path}), 0);
        screen = QImage(shot_path).convertToFormat(QImage::Format_RGB32);
        differing = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (IsLive({x, y}) || qAlpha(outline.pixel(x, y)) < 255 ||
                    screen.pixel(origin + QPoint(x, y)) == expected.pixel(x, y))
                    continue;
                if (differing++ == 0)
                    first = QString("%1,%2: screen %3, preview %4")
                                .arg(x)
                                .arg(y)
                                .arg(QColor(screen.pixel(origin + QPoint(x, y))).name(),
                                     QColor(expected.pixel(x, y)).name());
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first.toStdString();
    // The see-through labels (account, password, resolution, the tip) show the picture beneath
    // them, never a black box.
    for (const QRect& label : {QRect(654, 140, 44, 20), QRect(654, 172, 44, 20),
                               QRect(654, 203, 46, 20), QRect(656, 428, 204, 18)}) {
        int black = 0;
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x)
                black += screen.pixel(origin + QPoint(x, y)) == qRgb(0, 0, 0);
        }
        EXPECT_EQ(black, 0) << label.x() << "," << label.y();
    }
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

// Where the launcher's trace puts the skin control `name` on the screen: its centre, or the
// point `from_bottom` pixels above its bottom edge.
QPoint ControlPoint(Program& run, const QString& name, int from_bottom = -1) {
    const QRegularExpressionMatch window =
        QRegularExpression("window: (-?\\d+),(-?\\d+) ").match(run.WaitForLine("window: "));
    const QRegularExpressionMatch control =
        QRegularExpression(" " + name + " (-?\\d+),(-?\\d+) (\\d+)x(\\d+) ")
            .match(run.WaitForLine(" " + name + " "));
    if (!window.hasMatch() || !control.hasMatch())
        return {};
    const QRect rect(window.captured(1).toInt() + control.captured(1).toInt(),
                     window.captured(2).toInt() + control.captured(2).toInt(),
                     control.captured(3).toInt(), control.captured(4).toInt());
    return from_bottom < 0 ? rect.center() : QPoint(rect.center().x(), rect.bottom() - from_bottom);
}

// The player's flow with a window manager: the launcher window has the keyboard focus at start,
// and the server picked after the first connection (one behind the same gate) is the server the
// game receives.
TEST_F(DesktopScreen, TheFocusedLauncherStartsTheGameOnTheServerPicked) {
    const GatePeers peers = ServeCatalogueWithGate();
    ASSERT_GT(peers.gate_port, 0);
    WriteText(root_ + "/srv2.json",
              QString(R"({"custom":{},"serverGroup":[{"tag":1,"name":"测试区"}],"serverData":[)"
                      R"({"tag":1,"srvid":"8","srvname":"一线天","srvip":"127.0.0.1","port":%1,"state":1},)"
                      R"({"tag":1,"srvid":"7","srvname":"二线天","srvip":"127.0.0.1","port":%1,"state":1}]})")
                  .arg(peers.gate_port)
                  .toStdString());
    const QString client = folder_.path() + "/GameClient3";
    QDir().mkpath(client);
    ASSERT_TRUE(QFile::copy(FAKE_GAME, client + "/Game.exe"));
    const QString launcher = Pack("选区", peers.base + "/mod2.json", "", DemoSkin());
    QProcessEnvironment environment = Environment();
    environment.insert("FAKE_GAME_RECORD", folder_.path() + "/game.json");
    Program run(launcher, {}, environment);
    ASSERT_FALSE(run.WaitForLine("event: token answered", 30000).isEmpty())
        << run.StandardError().toStdString();
    // The window manager maps and focuses the window; on a busy machine that takes a while.
    QString state;
    (void)QTest::qWaitFor(  // the state itself is checked below, with what it was
        [&] {
            const QStringList active = Output("xdotool", {"getactivewindow"});
            state = active.isEmpty()
                        ? QString()
                        : Output("xprop", {"-id", active[0], "_NET_WM_STATE"}).join(' ');
            return state.contains("_NET_WM_STATE_SKIP_TASKBAR");
        },
        60000);
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << "not the launcher window: "
                                                              << state.toStdString();

    // The tree lists both servers; the one connected first is selected, the other is picked with
    // the arrow keys once the tree has the focus (a click below its rows selects nothing).
    QStringList servers;
    for (const QString& line : run.Lines()) {
        if (line.startsWith("tree server: "))
            servers << line.mid(13);
    }
    ASSERT_EQ(servers.size(), 2);
    const bool first_selected = servers[0].endsWith(" (selected)");
    const QString picked = servers[first_selected ? 1 : 0].section('-', 0, 0);
    Click(ControlPoint(run, "ServerTree", 10));
    ASSERT_EQ(Run("xdotool", {"key", first_selected ? "Down" : "Up"}), 0);
    // The launcher has taken the key once it names the server picked.
    ASSERT_FALSE(run.WaitForLine("event: server chosen: " + picked).isEmpty())
        << run.Lines().join("\n").toStdString();
    Click(ControlPoint(run, "StartButton"));

    EXPECT_EQ(run.WaitForExit(30000), 0);  // the launcher ends once the game runs
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(folder_.path() + "/game.json"); }, 30000));
    QFile record_file(folder_.path() + "/game.json");
    ASSERT_TRUE(record_file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(record_file.readAll()).object();
    const QString argument = record["argv"].toArray().at(1).toString();
    const QJsonObject params = QJsonDocument::fromJson(
                                   Output(LAUNCHERCTL, {"params", "decode", argument}).join('\n').toUtf8())
                                   .object();
    EXPECT_EQ(params["ServerName"].toString().toStdString(), picked.toStdString());
    EXPECT_EQ(params["ServerPort"].toInt(), peers.gate_port);
}

}  // namespace
}  // namespace launcher::testing
