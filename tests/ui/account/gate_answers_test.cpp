/*
 * Feeds AccountDialogs::Apply gate answers built from an Ident and a Recog, and checks for each
 * the box's icon, caption and text, whether the dialog concerned is open and its confirm button
 * enabled while the box is up and afterwards, and that the box's parent is that dialog exactly
 * when it is still open. NoOperations ignores every call and the registration callback is empty,
 * so only Apply changes the dialogs. A further test shows a real box while the stay-on-top
 * new-account dialog is open and checks that the box stays on top too.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "core/gate/account_answers.hpp"
#include "presenter_capture.hpp"
#include "ui/account/account_dialogs.hpp"

namespace launcher::ui {
namespace {

// Lets AccountDialogs be built; every call does nothing and those with a result return false.
class NoOperations : public IAccountOperations {
  public:
    bool ChangePasswdParam(const QString&, const QString&, const QString&,
                           const QString&) override {
        return false;
    }
    void SendGetBackPassWord(const QString&, const QString&, const QString&, const QString&,
                             const QString&, const QString&, const QString&) override {}
    bool PhoneRegAccountParam(const QString&, const QString&, const QString&) override {
        return false;
    }
};

// Fills in only Ident and Recog and converts the message into an answer for "player01"; the
// optional is dereferenced unchecked, so each Ident used here must produce an answer.
gate::AccountAnswer AnswerOf(std::uint16_t ident, std::int32_t recog) {
    gate::TDefaultMessage message;
    message.Ident = ident;
    message.Recog = recog;
    return *gate::AccountAnswerFor(message, "player01");
}

// In the table, the two new-account answers show their box while the button is still disabled and
// then close or re-enable; the password and retrieval answers re-enable the button first and, on
// success, close the dialog before the box appears.
TEST(GateAnswers, CloseOrEnableTheDialogConcernedInTheirOrder) {
    NoOperations operations;
    AccountDialogs dialogs(nullptr, operations, {}, 0);
    testing::PresenterCapture boxes;
    AccountDialog* seen = nullptr;
    bool open_while_shown = false;
    bool enabled_while_shown = false;
    bool above_the_open_dialog = false;
    // Reads the dialog of the current round through seen, which the loop sets before Apply.
    boxes.on_show = [&](const MessageBoxRequest& request) {
        open_while_shown = seen->isVisible();
        enabled_while_shown = seen->ConfirmButton()->isEnabled();
        above_the_open_dialog = request.parent == seen;
    };
    const struct {
        std::uint16_t ident;
        std::int32_t recog;
        AccountDialog* dialog;
        bool open_while_shown, enabled_while_shown, open_after, enabled_after;
        const char* icon_caption_text;
    } cases[] = {
        {505, 7, dialogs.FrmNewAccount(), true, false, true, true,
         "information | 提示信息 | 帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: 7"},
        {504, 0, dialogs.FrmNewAccount(), true, false, false, true,
         "information | 提示信息 | 您的帐号创建成功。\\r请妥善保管您的帐号和密码，\\r"
         "并且不要因任何原因把帐号和密码告诉任何其他人。"},
        {507, 3, dialogs.FRMChangePWD(), true, true, true, true,
         "information | 提示信息 | 输入的新密码长度小于四位！"},
        {507, 0, dialogs.FRMChangePWD(), true, true, true, true,
         "information | 提示信息 | 输入的帐号不存在！！！"},
        {506, 0, dialogs.FRMChangePWD(), false, true, false, true,
         "information | 提示信息 | 密码修改成功。"},
        {509, 5, dialogs.frmGetBackPwd(), true, true, true, true, "error | 提示信息 | 未知错误！"},
        {508, 0, dialogs.frmGetBackPwd(), false, true, false, true,
         "information | 提示信息 | 密码找回成功。"},
    };
    for (const auto& c : cases) {
        seen = c.dialog;
        c.dialog->show();
        // Disabled before each Apply so the enabled flags show whether and when Apply turns it
        // back on.
        c.dialog->ConfirmButton()->setEnabled(false);
        boxes.shown.clear();
        dialogs.Apply(AnswerOf(c.ident, c.recog), nullptr);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.ident;
        // The trace line is "message: " followed by icon, caption and text joined by " | "; the
        // table's \\r is a literal backslash and r as the trace writes it, while the box text
        // itself holds a real carriage return, as the last test shows.
        EXPECT_EQ(MessageTraceLine(boxes.shown[0]),
                  QString("message: ") + QString::fromUtf8(c.icon_caption_text));
        EXPECT_EQ(open_while_shown, c.open_while_shown) << c.ident << "/" << c.recog;
        EXPECT_EQ(above_the_open_dialog, c.open_while_shown) << c.ident << "/" << c.recog;
        EXPECT_EQ(enabled_while_shown, c.enabled_while_shown) << c.ident << "/" << c.recog;
        EXPECT_EQ(c.dialog->isVisible(), c.open_after) << c.ident << "/" << c.recog;
        EXPECT_EQ(c.dialog->ConfirmButton()->isEnabled(), c.enabled_after) << c.ident;
        c.dialog->close();
    }
}

// The new-account dialog stays above other windows: a box shown meanwhile must too.
TEST(GateAnswers, BoxesStayAboveADialogThatStaysOnTop) {
    NoOperations operations;
    AccountDialogs dialogs(nullptr, operations, {}, 0);
    dialogs.FrmNewAccount()->show();
    bool on_top = false;
    // No PresenterCapture here, so ShowMessage opens a real modal box; the zero timer fires inside
    // its loop, reads the box's flags and closes it so ShowMessage returns.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            on_top = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            box->close();
        }
    });
    ShowMessage(nullptr, BoxIcon::kInformation, "提示信息", "测试");
    EXPECT_TRUE(on_top);
    dialogs.FrmNewAccount()->close();
}

// With no dialog open, the answer for 504 still shows one box and leaves the new-account dialog
// closed.
TEST(GateAnswers, AnAnswerForAClosedDialogStillShowsItsMessage) {
    NoOperations operations;
    AccountDialogs dialogs(nullptr, operations, {}, 0);
    testing::PresenterCapture boxes;
    dialogs.Apply(AnswerOf(504, 1), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith("您的帐号创建成功。\r"));
    EXPECT_FALSE(dialogs.FrmNewAccount()->isVisible());
}

}  // namespace
}  // namespace launcher::ui
