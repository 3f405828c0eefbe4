// The launcher on an X display of its own (Xvfb): what a taskbar reads from its windows.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QStandardPaths>

#include "launcher_fixture.hpp"
#include "x_display_turn.hpp"

namespace launcher::testing {
namespace {

// An X server on the first free display number from 90 on, stopped with the test.
class XServer {
  public:
    XServer() {
        for (int number = 90; number < 140 && display_.isEmpty(); ++number) {
            if (QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number)) ||
                QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            const QString display = QString(":%1").arg(number);
            server_ = std::make_unique<Program>(
                "Xvfb", QStringList{display, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                    "-noreset"});  // an xprop leaving must not reset it
            if (QTest::qWaitFor(
                    [&] { return QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number)); },
                    30000))
                display_ = display;
        }
    }
    ~XServer() {
        if (server_)
            StopXServer(*server_);
    }
    const QString& Display() const { return display_; }

  private:
    XDisplayTurn turn_;
    std::unique_ptr<Program> server_;
    QString display_;
};

// The value of one property of the window named `name`, as xprop prints it.
QString Property(const QString& display, const QString& name, const QString& property) {
    Program xprop("xprop", {"-display", display, "-name", name, property});
    xprop.WaitForExit();
    return xprop.Lines().join('\n');
}

class XDesktop : public LauncherEndToEnd {};

// A taskbar lists the backdrop alone (the launcher window asks to be left out) and shows the
// launcher's icon for it.
TEST_F(XDesktop, OneTaskbarEntryWithAnIcon) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xprop (scripts/setup installs them)";
    XServer x;
    ASSERT_FALSE(x.Display().isEmpty());
    const QString launcher = Pack("DesktopTest", base_ + "/mod.json");
    QProcessEnvironment environment = LauncherEnvironment(folder_.path());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", x.Display());
    Program run(launcher, {}, environment);
    ASSERT_FALSE(run.WaitForLine("tree server: 比奇-新服 (selected)").isEmpty())
        << run.StandardError().toStdString();

    const QString launcher_window = Property(x.Display(), "MainForm", "_NET_WM_STATE");
    EXPECT_TRUE(launcher_window.contains("_NET_WM_STATE_SKIP_TASKBAR"))
        << launcher_window.toStdString();
    const QString backdrop = Property(x.Display(), "DesktopTest", "_NET_WM_STATE");
    EXPECT_FALSE(backdrop.contains("_NET_WM_STATE_SKIP_TASKBAR")) << backdrop.toStdString();
    const QString icon = Property(x.Display(), "DesktopTest", "_NET_WM_ICON");
    EXPECT_TRUE(icon.startsWith("_NET_WM_ICON(CARDINAL)")) << icon.left(200).toStdString();
    run.Terminate();
    EXPECT_EQ(run.WaitForExit(), 0);
}

}  // namespace
}  // namespace launcher::testing
