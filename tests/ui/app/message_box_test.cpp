/*
 * Checks ShowMessageBox and MessageTraceLine. Each dialog test queues a zero-delay timer before
 * the blocking call; the timer fires inside the box's own event loop, reads the active modal box
 * and presses a button, and ShowMessageBox then returns true or false for the answer. The trace
 * test compares the one-line log form of each request.
 */
#include "ui/app/message_box.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace launcher::ui {
namespace {

// Presses the button with `text` of the box that is open when the timer fires.
void PressLater(const QString& text, QMessageBox::Icon* icon, QString* caption, QString* shown,
                QWidget** parent) {
    // The pointers are captured by value; the test's locals they point to outlive the call, which
    // blocks until the box is answered. A failed ASSERT_TRUE only leaves the lambda.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        *icon = box->icon();
        *caption = box->windowTitle();
        *shown = box->text();
        *parent = box->parentWidget();
        // Every button whose label matches is clicked, so the label alone chooses the answer.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text)
                button->click();
        }
    });
}

TEST(MessageBox, ShowsTheExactCaptionIconAndTextOverItsParent) {
    QWidget window;
    QMessageBox::Icon icon{};
    QString caption, text;
    QWidget* parent = nullptr;
    PressLater("确定", &icon, &caption, &text, &parent);
    // The carriage return must reach the box unchanged.
    EXPECT_TRUE(ShowMessageBox({&window, BoxIcon::kError, "提示", "第一行\r第二行", false}));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(caption, "提示");
    EXPECT_EQ(text, "第一行\r第二行");
    EXPECT_EQ(parent, &window);

    PressLater("否", &icon, &caption, &text, &parent);
    // With the last field true the box asks a question: "否" makes the call return false and "是"
    // makes it return true.
    EXPECT_FALSE(ShowMessageBox({&window, BoxIcon::kQuestion, "标题", "确定吗？", true}));
    EXPECT_EQ(icon, QMessageBox::Question);
    PressLater("是", &icon, &caption, &text, &parent);
    EXPECT_TRUE(ShowMessageBox({&window, BoxIcon::kQuestion, "标题", "确定吗？", true}));
}

TEST(MessageBox, MarkupFromAPeerIsShownAsPlainText) {
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        // Plain text format makes the markup show as literal characters, not as a link.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessageBox({nullptr, BoxIcon::kInformation, "提示", "<a href='http://x.test'>领取</a>"});
}

TEST(MessageBox, TraceLineWritesLineBreaksAsTheyAre) {
    const struct {
        MessageBoxRequest request;
        const char* line;
    } cases[] = {
        {{nullptr, BoxIcon::kInformation, "提示信息", "a\rb"},
         "message: information | 提示信息 | a\\rb"},
        {{nullptr, BoxIcon::kWarning, "", "x\r\ny"}, "message: warning |  | x\\r\\ny"},
        {{nullptr, BoxIcon::kError, "提示", "注册成功。"}, "message: error | 提示 | 注册成功。"},
        {{nullptr, BoxIcon::kQuestion, "t", "?", true}, "message: question | t | ?"},
        {{nullptr, BoxIcon::kNone, "", "n"}, "message: none |  | n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageTraceLine(c.request), QString::fromUtf8(c.line));
}

}  // namespace
}  // namespace launcher::ui
