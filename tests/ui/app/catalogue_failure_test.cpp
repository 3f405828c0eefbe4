// What the player sees when the catalogue fails or is slow.
#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "ui/app/client_app_fixture.hpp"
#include "ui/app/damaged_launcher.hpp"
#include "ui/skin/image_button.hpp"

namespace launcher::ui {
namespace {

// The status text the window shows when the server list cannot be fetched.
constexpr char kListFailed[] = "服务器列表信息获取失败";

// Each path names a server list that cannot be read. CheckServerInfo still returns true, yet
// within 60 s the last status must be kListFailed with the error type, the tree must stay empty,
// and the completion text must never appear. statuses_ is cleared per path so each round sees only
// its own lines.
TEST_F(ClientAppTest, AServerListThatCannotBeReadLeavesARedLine) {
    CatalogueServer server;
    for (const char* path : {"srv-missing", "srv-html", "srv-cut"}) {
        statuses_.clear();
        auto controller = MakeController(testing::DemoRecord(path, server.Url("/mod-to/") + path));
        ASSERT_TRUE(controller->CheckServerInfo()) << path;
        EXPECT_TRUE(QTest::qWaitFor([&] { return Texts().back() == kListFailed; }, 60000))
            << path << ": " << Texts().back();
        EXPECT_EQ(statuses_.back().first, TMessageType::mtError) << path;
        EXPECT_EQ(Tree().topLevelItemCount(), 0) << path;
        const std::vector<std::string> texts = Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "服务器列表信息获取完毕"), 0) << path;
    }
}

// A press and release queued by the window system, as a player's click arrives: it is held
// back by an event loop that excludes user input.
void ClickThroughTheWindowSystem(QWidget& widget) {
    // The local position is mapped into the top-level window because the events are sent to its
    // QWindow. AsynchronousDelivery queues them instead of delivering them at once, so they reach
    // the button only when an event loop processes window-system input.
    QWindow* window = widget.window()->windowHandle();
    const QPoint centre = widget.rect().center();
    const QPointF local = widget.mapTo(widget.window(), centre);
    const QPointF global = widget.mapToGlobal(centre);
    using Delivery = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::LeftButton,
                                                       Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::NoButton,
                                                       Qt::LeftButton, QEvent::MouseButtonRelease);
}

// The catalogue points at a kSilent loopback port, so the fetch stays under way. After 300 ms the
// timer records the status text and queues a click on the close button; the answer timer presses
// Yes on any modal QMessageBox every 50 ms.
TEST_F(ClientAppTest, ClosingDuringASlowCatalogueFetchEndsAtOnce) {
    const LoopbackPort silent(LoopbackPort::kSilent);
    auto controller = MakeController(testing::DemoRecord("slow", silent.Url()));
    SetApplication(controller.get());
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    auto* close = form_.findChild<TuCloseButton*>();
    ASSERT_NE(close, nullptr);

    QString status_while_fetching;
    QTimer::singleShot(300, [&] {
        status_while_fetching = form_.findChild<TuInfLable*>()->text();
        ClickThroughTheWindowSystem(*close);
    });
    QTimer answer;  // says yes to the close question
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(50);
    bool ended = false;
    // The handler marks the end request and cancels the transfers, which lets the waiting
    // CheckServerInfo return.
    QObject::connect(controller.get(), &TuClientApp::EndRequested, [&] {
        ended = true;
        controller->CancelTransfers();  // as the launcher does on its way out
    });

    QElapsedTimer clock;
    clock.start();
    // The queued click is only delivered if the loop CheckServerInfo runs while fetching accepts
    // user input; it must return false within 5 s and after EndRequested.
    EXPECT_FALSE(controller->CheckServerInfo());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(status_while_fetching, "正在获取服务器列表信息...");
    SetApplication(nullptr);
}

// The timer runs inside the modal box's own loop, reads its caption, text and icon and accepts it
// so ShowDamagedLauncherBox returns; a missing box fails the test there.
TEST(DamagedLauncher, ErrorBoxCaptionedPromptAndNoneWithoutADisplay) {
    EXPECT_FALSE(DisplayAvailable());  // the tests run headless: no box may wait there
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle(), text = box->text(), icon = box->icon();
        box->accept();
    });
    ShowDamagedLauncherBox();
    EXPECT_EQ(caption, "提示");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(text, kDamagedLauncherText);
}

}  // namespace
}  // namespace launcher::ui
