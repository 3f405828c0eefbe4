// The launcher's two windows as the window manager and a second start see them.
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "support/configured_launcher.hpp"
#include "ui/account/account_dialogs.hpp"
#include "ui/app/backdrop_window.hpp"
#include "ui/app/client_app.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/main_form.hpp"

namespace launcher::ui {
namespace {

namespace fs = std::filesystem;

// Each test gets a configured launcher file in a temporary folder, a controller built from it and
// a backdrop and main form wired to that controller.
class LauncherWindowsTest : public ::testing::Test {
  protected:
    // folder_ is built before this body runs, so its path is usable; the controller's Environment
    // names the launcher file written just above.
    LauncherWindowsTest() {
        const fs::path file = fs::path(folder_.path().toStdString()) / "launcher";
        testing::WriteConfiguredLauncher(file, testing::DemoRecord("窗口标题", "local"));
        controller_ = std::make_unique<TuClientApp>(TuClientApp::Environment{
            file, folder_.path().toStdString(), &profile::Profile::Embedded()});
        form_.BuildDefaultLayout("窗口标题");
        form_.SetSkinLoaded(true);
        backdrop_.SetMainForm(&form_);
        controller_->SetMainForm(&form_);
        // The destructor clears this registration while controller_ still exists, so nothing
        // registered outlives it.
        SetApplication(controller_.get());
    }
    ~LauncherWindowsTest() override { SetApplication(nullptr); }

    // The caption and text of the box that Answer pressed.
    struct Question {
        QString caption, text;
    };
    // Answers the next message box with `answer`; the result holds what it asked.
    static std::shared_ptr<Question> Answer(QMessageBox::StandardButton answer) {
        // Shared because the timer lambda fills it after Answer has returned; it stays empty if no
        // modal box is open when the timer fires.
        auto question = std::make_shared<Question>();
        // A zero timer runs on the next pass of whichever event loop is running, here the modal
        // box's own loop while the close event waits for an answer.
        QTimer::singleShot(0, [answer, question] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *question = {box->windowTitle(), box->text()};
                box->button(answer)->click();
            }
        });
        return question;
    }

    // Declared first, so it is destroyed last, after everything that uses the launcher file inside
    // it.
    QTemporaryDir folder_;
    std::unique_ptr<TuClientApp> controller_;
    // Declared before form_ because form_ is built with &backdrop_; members are built in
    // declaration order and destroyed in reverse.
    TSplashForm_Login_VeskM2 backdrop_{"窗口标题", nullptr};
    TMainForm form_{&backdrop_};
};

TEST_F(LauncherWindowsTest, WindowManagerCloseOnEitherWindowAsksTheQuestion) {
    // Unlike backdrop_, these windows are built with the controller, and the test checks the
    // question on both of them.
    TSplashForm_Login_VeskM2 backdrop("窗口标题", controller_.get());
    TMainForm form(&backdrop);
    form.BuildDefaultLayout("窗口标题");
    backdrop.SetMainForm(&form);
    backdrop.show();
    form.show();
    QSignalSpy ended(controller_.get(), &TuClientApp::EndRequested);
    // Each window is asked twice, No then Yes: only Yes sends EndRequested, once, and neither
    // answer hides a window.
    for (QWidget* window : {static_cast<QWidget*>(&backdrop), static_cast<QWidget*>(&form)}) {
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            ended.clear();
            const auto question = Answer(answer);
            // As the window manager asks (Alt+F4, its close box), not as the program closes.
            EXPECT_FALSE(QWindowSystemInterface::handleCloseEvent<
                         QWindowSystemInterface::SynchronousDelivery>(window->windowHandle()))
                << "the window is not just hidden";
            EXPECT_EQ(question->caption, "窗口标题") << window->objectName().toStdString();
            EXPECT_EQ(question->text, "关闭登陆器的同时客户端也将会被关闭，确定执行吗？");
            EXPECT_TRUE(backdrop.isVisible() && form.isVisible());
            EXPECT_EQ(ended.size(), answer == QMessageBox::Yes ? 1 : 0);
        }
    }
}

TEST_F(LauncherWindowsTest, LauncherWindowIsAToolWindowOfTheBackdrop) {
    backdrop_.show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return form_.isVisible(); }))
        << "showing the backdrop shows the launcher window";
    EXPECT_EQ(form_.windowType(), Qt::Tool);
    ASSERT_NE(form_.windowHandle(), nullptr);
    EXPECT_EQ(form_.windowHandle()->transientParent(), backdrop_.windowHandle());
}

// Ending the event loop closes every window first; none may ask again then.
TEST_F(LauncherWindowsTest, EndingTheEventLoopClosesWithoutAQuestion) {
    TSplashForm_Login_VeskM2 backdrop("窗口标题", controller_.get());
    TMainForm form(&backdrop);
    backdrop.SetMainForm(&form);
    backdrop.show();
    // quit is queued to run as soon as exec starts. The three-second timer exits with 1 only if
    // the loop is still running, after closing any box, so a question that held up the end makes
    // the exec check fail.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QTimer::singleShot(3000, qApp, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(backdrop.isVisible() || form.isVisible());
}

// Typing goes to the launcher: its account field at start, the window again after a dialog and
// after a second start.
TEST_F(LauncherWindowsTest, TheLauncherWindowHasTheKeyboardFocus) {
    // The account field exists before the window is shown, so it must get the focus on the first
    // show.
    auto* account = new TuIDEdit(&form_);
    backdrop_.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == account; }));

    // Another window takes activation so ComeToFront has to win it back.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    backdrop_.ComeToFront();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == account; }));

    controller_->ShowNewAccount();
    AccountDialog* dialog = controller_->Dialogs()->FrmNewAccount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
    dialog->close();
    // Closing the dialog must give activation back to the form, with the focus still on the
    // account field.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form_; }));
    EXPECT_EQ(QApplication::focusWidget(), account);

    // Minimised with its button, restored by a second start: Enter must not minimise again.
    auto* minimise = new TuMinimizeButton(&form_);
    minimise->show();
    minimise->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), minimise);
    // Clicking also leaves the focus on the minimise button, so after ComeToFront the focus has to
    // move back to the account field.
    minimise->click();
    backdrop_.ComeToFront();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == account; }));
}

TEST_F(LauncherWindowsTest, WindowsOpenInsideTheAvailableScreen) {
    // The available geometry leaves out panels such as the taskbar.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TSplashForm_Login_VeskM2 backdrop("窗口标题", nullptr);
    TMainForm form(&backdrop);
    form.LoadFromSkinData(SkinSource{}, true, "窗口标题");  // no skin: the built-in layout
    for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&backdrop)}) {
        const QRect at = window->geometry();
        EXPECT_GE(at.left(), screen.left()) << window->objectName().toStdString();
        EXPECT_GE(at.top(), screen.top()) << window->objectName().toStdString();
        // The right edge is checked only when the window fits: a 1400-pixel window on a 1280-pixel
        // screen can meet the left bound but never the right one.
        if (at.width() <= screen.width()) {
            EXPECT_LE(at.right(), screen.right()) << window->objectName().toStdString();
        }
    }
}

TEST_F(LauncherWindowsTest, TaskbarEntryAndSecondStartRestoreMinimisedWindows) {
    backdrop_.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form_.isVisible(); }));
    // What the minimise button does: every visible window is minimised.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->showMinimized();
    }
    ASSERT_TRUE(form_.isMinimized());
    // The player picks the taskbar entry: the window manager restores the backdrop only.
    backdrop_.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(form_.isMinimized());

    // This time both are minimised one by one, and ComeToFront alone has to restore both.
    for (QWidget* window : {static_cast<QWidget*>(&backdrop_), static_cast<QWidget*>(&form_)})
        window->showMinimized();
    backdrop_.ComeToFront();
    for (QWidget* window : {static_cast<QWidget*>(&backdrop_), static_cast<QWidget*>(&form_)}) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
    }
    // Hidden rather than minimised; ComeToFront must show both again, and showing can take
    // event-loop passes, hence the wait.
    backdrop_.hide();
    form_.hide();
    backdrop_.ComeToFront();
    EXPECT_TRUE(QTest::qWaitFor([this] { return backdrop_.isVisible() && form_.isVisible(); }));
}

}  // namespace
}  // namespace launcher::ui
