#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "ui/app/client_app_fixture.hpp"
#include "ui/app/message_box.hpp"
#include "ui/app/qt_translations.hpp"
#include "ui/app/setting_dialog.hpp"

namespace launcher::ui {
namespace {

// Stands in for the desktop's handler of the schemes it is registered for.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> opened;
  public slots:
    void Open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(ClientAppTest, OnlyWebAddressesAreHandedToTheDesktop) {
    auto controller = MakeController(testing::DemoRecord("t12", "local"));
    UrlRecorder desktop;
    const char* schemes[] = {"http", "https", "file", "ftp", "mailto", "javascript", "smb"};
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &desktop, "Open");
    const struct {
        const char* address;
        const char* opened;  // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1:1/pay", "http://127.0.0.1:1/pay"},
        {"HTTPS://example.test/a?b=c", "https://example.test/a?b=c"},
        {"www.example.test", "http://www.example.test"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"ftp://example.test/f", nullptr},
        {"mailto:a@example.test", nullptr},
        {"javascript:alert(1)", nullptr},
        {"smb://host/share", nullptr},
        {"http://", nullptr},
    };
    for (const auto& c : cases) {
        desktop.opened.clear();
        controller->OpenURL(c.address);
        if (c.opened) {
            ASSERT_EQ(desktop.opened.size(), 1u) << c.address;
            EXPECT_EQ(desktop.opened[0].toString(), c.opened);
        } else {
            EXPECT_TRUE(desktop.opened.empty()) << c.address << " reached the desktop";
        }
    }
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(ClientAppTest, SettingDialogShowsCentredAndWideEnoughForItsCaption) {
    auto controller = MakeController(testing::DemoRecord("t13", "local"));
    form_.setGeometry(100, 80, 867, 461);
    TFrmSetting dialog(&form_);
    controller->SetSettingDialog(&dialog);
    QRect shown;
    QTimer::singleShot(0, [&] {
        shown = dialog.geometry();
        dialog.reject();
    });
    controller->ShowGameSetting();
    EXPECT_EQ(dialog.windowTitle(), "游戏设置");
    EXPECT_GE(shown.width(), dialog.fontMetrics().horizontalAdvance("游戏设置") + 200);
    // Within the window frame's offset and a pixel of rounding for each side of odd length.
    EXPECT_LE((shown.center() - form_.geometry().center()).manhattanLength(), 4)
        << "dialog at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
        << shown.height();
}

TEST_F(ClientAppTest, EnterInThePasswordAndADoubleClickedServerPressStartWhenItIsEnabled) {
    auto* password = new TuPWEdit(&form_);
    auto controller = MakeController(testing::DemoRecord("t14", "local"));
    // The start is refused (no server was connected): its box is answered at once.
    SetMessagePresenter([](const MessageBoxRequest&) { return true; });
    auto* start = form_.findChild<TuStartBtton*>();
    QSignalSpy pressed(start, &QAbstractButton::clicked);
    auto* group = new QTreeWidgetItem(&Tree(), QStringList{"电信区"});
    auto* node = new QTreeWidgetItem(group, QStringList{"一区"});
    catalogue::TServerItem server;
    TuTreeView::SetServer(node, &server);
    const auto press_all = [&] {
        QTest::keyClick(password, Qt::Key_Return);
        emit Tree().itemDoubleClicked(node, 0);
        emit Tree().itemDoubleClicked(group, 0);  // a group heading starts nothing
    };
    start->setEnabled(false);
    press_all();
    EXPECT_EQ(pressed.size(), 0);
    start->setEnabled(true);
    press_all();
    EXPECT_EQ(pressed.size(), 2);
    SetMessagePresenter({});
}

TEST(QtTexts, StandardButtonsReadChinese) {
    QTranslator translator;
    ASSERT_TRUE(InstallQtTranslations(translator));
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith("是"))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith("否"));
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
}  // namespace launcher::ui

#include "client_app_polish_test.moc"
