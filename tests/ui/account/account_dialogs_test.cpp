/*
 * Exercises the four dialogs that AccountDialogs owns: their captions, modality, field limits and
 * masks, key filtering, focus on opening, clearing on close, and how each confirm button hands its
 * input on. The fixture builds AccountDialogs over a FakeOperations recorder and a registration
 * callback that stores each RegistrationInput in sent_ and returns whatever reply_ holds, with
 * promote id 42. PresenterCapture records every message box instead of showing it, so tests read
 * boxes_.shown and can run code through on_show while a box would be open. Widgets are found by
 * object name, so the names used here must match the dialogs' own.
 */
#include "ui/account/account_dialogs.hpp"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "presenter_capture.hpp"

namespace launcher::ui {
namespace {

// Records each call as one QStringList of its kind followed by its arguments in order; the two
// calls that return a value return the shared result flag, false unless a test sets it.
class FakeOperations : public IAccountOperations {
  public:
    bool ChangePasswdParam(const QString& account, const QString& new1, const QString& new2,
                           const QString& old) override {
        calls.push_back({"change", account, new1, new2, old});
        return result;
    }
    void SendGetBackPassWord(const QString& id, const QString& pass, const QString& q1,
                             const QString& a1, const QString& q2, const QString& a2,
                             const QString& birthday) override {
        calls.push_back({"getback", id, pass, q1, a1, q2, a2, birthday});
    }
    bool PhoneRegAccountParam(const QString& id, const QString& code,
                              const QString& password) override {
        calls.push_back({"phone", id, code, password});
        return result;
    }
    // One entry per call in call order, the first string being "change", "getback" or "phone", so
    // a whole sequence can be compared with one EXPECT_EQ.
    std::vector<QStringList> calls;
    bool result = false;
};

class AccountDialogsTest : public ::testing::Test {
  protected:
    // The callback reads reply_ each time it runs, so a test may set reply_ after construction;
    // until then it returns an empty optional. The 42 is the promote id that later shows up in
    // sent_.
    AccountDialogsTest()
        : dialogs_(
              nullptr, operations_,
              [this](const account::RegistrationInput& input) {
                  sent_.push_back(input);
                  return reply_;
              },
              42) {}

    // findChild returns null when no child has that name, and Fill uses the result without
    // checking it.
    static QLineEdit* Edit(QWidget* dialog, const char* name) {
        return dialog->findChild<QLineEdit*>(name);
    }
    static QPushButton* Button(QWidget* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(name);
    }
    static void Fill(QWidget* dialog,
                     std::initializer_list<std::pair<const char*, QString>> texts) {
        for (const auto& [name, text] : texts)
            Edit(dialog, name)->setText(text);
    }

    // Declared before dialogs_ so they are initialised when its constructor takes operations_ by
    // reference and the callback captures sent_ and reply_; members initialise in declaration
    // order.
    FakeOperations operations_;
    std::vector<account::RegistrationInput> sent_;
    std::optional<account::RegistrationMessage> reply_;
    AccountDialogs dialogs_;
    // Constructed after dialogs_ and destroyed before it; every message box shown during a test
    // lands in shown.
    testing::PresenterCapture boxes_;
};

// Each dialog is checked for its caption, whether it is application modal, and that it starts
// hidden; then each named edit for its length limit and password echo. 32767 is QLineEdit's
// default maxLength, so those rows check that no limit was set.
TEST_F(AccountDialogsTest, CaptionsLimitsEchoModesAndModality) {
    const struct {
        QDialog* dialog;
        const char* caption;
        bool modal;
    } dialogs[] = {{dialogs_.FrmNewAccount(), "注册新帐号", false},
                   {dialogs_.FRMChangePWD(), "修改密码", true},
                   {dialogs_.frmGetBackPwd(), "找回密码", true},
                   {dialogs_.FrmPhoneRegAccount(), "手机账号注册", false}};
    for (const auto& d : dialogs) {
        EXPECT_EQ(d.dialog->windowTitle(), d.caption);
        EXPECT_EQ(d.dialog->windowModality() == Qt::ApplicationModal, d.modal) << d.caption;
        EXPECT_FALSE(d.dialog->isVisible());
    }
    // Only the new-account dialog is expected to stay on top of other windows.
    EXPECT_TRUE(dialogs_.FrmNewAccount()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    const struct {
        QDialog* dialog;
        const char* edit;
        int max_length;
        bool masked;
    } edits[] = {
        {dialogs_.FrmNewAccount(), "edID", 20, false},
        {dialogs_.FrmNewAccount(), "edPwd", 20, true},
        {dialogs_.FrmNewAccount(), "edPwd1", 20, true},
        {dialogs_.FrmNewAccount(), "EditNo", 32767, false},
        {dialogs_.FrmNewAccount(), "PhoneEdID", 20, false},
        {dialogs_.FrmNewAccount(), "PhoneEditCode", 6, false},
        {dialogs_.FrmNewAccount(), "EditPasswd", 18, true},
        {dialogs_.FRMChangePWD(), "edtID", 32767, false},
        {dialogs_.FRMChangePWD(), "edtOld", 10, true},
        {dialogs_.FRMChangePWD(), "edtNew", 10, true},
        {dialogs_.FRMChangePWD(), "edtNew1", 10, true},
        {dialogs_.frmGetBackPwd(), "edPwd", 32767, false},
        {dialogs_.FrmPhoneRegAccount(), "edID", 20, false},
        {dialogs_.FrmPhoneRegAccount(), "edPwd", 10, false},
        {dialogs_.FrmPhoneRegAccount(), "EditPasswd", 32, true},
    };
    for (const auto& e : edits) {
        QLineEdit* edit = Edit(e.dialog, e.edit);
        ASSERT_TRUE(edit) << e.edit;
        EXPECT_EQ(edit->maxLength(), e.max_length) << e.edit;
        EXPECT_EQ(edit->echoMode() == QLineEdit::Password, e.masked) << e.edit;
    }
}

// Typed keys pass a filter: from "ab_c 1@Z" only letters and digits remain, giving "abc1Z", while
// Backspace still edits. insert() does not go through key events, so pasted text arrives
// unchanged.
TEST_F(AccountDialogsTest, TypingFiltersSwallowOtherKeysButNotPastedText) {
    TFrmNewAccount* dialog = dialogs_.FrmNewAccount();
    dialog->show();
    QLineEdit* id = Edit(dialog, "edID");
    QTest::keyClicks(id, "ab_c 1@Z");
    EXPECT_EQ(id->text(), "abc1Z");
    QTest::keyClick(id, Qt::Key_Backspace);
    EXPECT_EQ(id->text(), "abc1");
    id->insert("中");  // pasted: the check refuses it later
    EXPECT_EQ(id->text(), "abc1中");
    // No input method either: its composed text would bypass the key filter.
    EXPECT_FALSE(id->testAttribute(Qt::WA_InputMethodEnabled));
    // The code field keeps digits only: "1a2-3" becomes "123".
    QLineEdit* code = Edit(dialog, "PhoneEditCode");
    QTest::keyClicks(code, "1a2-3");
    EXPECT_EQ(code->text(), "123");
    dialog->close();
}

// Showing each dialog must put focus on its account field; in the new-account dialog the tab at
// index 1 of RegPage stays hidden and page 0 is current.
TEST_F(AccountDialogsTest, OpeningFocusesTheAccountFieldAndHidesThePhonePage) {
    const struct {
        QDialog* dialog;
        const char* field;
    } cases[] = {{dialogs_.FrmNewAccount(), "edID"},
                 {dialogs_.FRMChangePWD(), "edtID"},
                 {dialogs_.frmGetBackPwd(), "edtID"},
                 {dialogs_.FrmPhoneRegAccount(), "edID"}};
    for (const auto& c : cases) {
        c.dialog->show();
        EXPECT_EQ(c.dialog->focusWidget(), Edit(c.dialog, c.field)) << c.field;
        c.dialog->close();
    }
    auto* pages = dialogs_.FrmNewAccount()->findChild<QTabWidget*>("RegPage");
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->currentIndex(), 0);
}

// Closing empties all seven listed fields, including edPwd1 which was never filled, and re-enables
// a confirm button that was disabled beforehand.
TEST_F(AccountDialogsTest, ClosingTheNewAccountDialogClearsEveryField) {
    TFrmNewAccount* account = dialogs_.FrmNewAccount();
    account->show();
    Fill(account, {{"edID", "player01"},
                   {"edPwd", "secret"},
                   {"edName", "张三"},
                   {"EditNo", "110101199001011234"},
                   {"edQ1", "q"},
                   {"edA1", "a"}});
    account->ConfirmButton()->setEnabled(false);
    account->close();
    for (const char* name : {"edID", "edPwd", "edPwd1", "edName", "EditNo", "edQ1", "edA1"})
        EXPECT_TRUE(Edit(account, name)->text().isEmpty()) << name;
    EXPECT_TRUE(account->ConfirmButton()->isEnabled());

    TFrmPhoneRegAccount* phone = dialogs_.FrmPhoneRegAccount();
    phone->show();
    Fill(phone, {{"edID", "13800138000"}});
    phone->close();
    EXPECT_EQ(Edit(phone, "edID")->text(), "13800138000");  // the telephone dialog keeps all
}

// edID holds five characters, too short for the check, so Return in edPwd confirms, exactly one
// box refuses it with the caption "提示信息", focus moves to edID and the callback is never called.
TEST_F(AccountDialogsTest, RefusedRegistrationFocusesItsFieldAndSendsNothing) {
    TFrmNewAccount* dialog = dialogs_.FrmNewAccount();
    dialog->show();
    Fill(dialog, {{"edID", "abcde"}, {"edPwd", "secret1"}, {"edPwd1", "secret1"}});
    Edit(dialog, "edPwd")->setFocus();
    QTest::keyClick(Edit(dialog, "edPwd"), Qt::Key_Return);  // Enter confirms
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "账号长度必须大于6位！");
    EXPECT_EQ(boxes_.shown[0].caption, "提示信息");
    EXPECT_EQ(dialog->focusWidget(), Edit(dialog, "edID"));
    EXPECT_TRUE(sent_.empty());
    dialog->close();
}

// The same input is sent twice: the first reply is an error asking to focus the account, which
// keeps the dialog open; the second is a success that closes it. on_show samples the confirm
// button while the box is up, proving it is disabled then and enabled again afterwards.
TEST_F(AccountDialogsTest, RegistrationSendsAsTypedWithTheButtonDisabledUntilTheReplyIsShown) {
    TFrmNewAccount* dialog = dialogs_.FrmNewAccount();
    const struct {
        account::RegistrationMessage reply;
        bool stays_open;
    } cases[] = {
        {{"注册失败，用户已存在", account::MessageIcon::kError,
          account::DialogFollowUp::kFocusAccount},
         true},
        {{"注册成功。", account::MessageIcon::kInformation, account::DialogFollowUp::kClose},
         false},
    };
    QString new_account;
    QObject::connect(dialog, &TFrmNewAccount::RegistrationStarted,
                     [&](const QString& name) { new_account = name; });
    for (const auto& c : cases) {
        reply_ = c.reply;
        boxes_.shown.clear();
        // Starts true each round so only the on_show sample can make the expectation below pass.
        bool enabled_while_shown = true;
        boxes_.on_show = [&](const MessageBoxRequest&) {
            enabled_while_shown = dialog->ConfirmButton()->isEnabled();
        };
        dialog->show();
        // The account carries spaces on both sides and the password & and =; the checks after the
        // loop show both are sent exactly as typed, and an unfilled edA1 arrives as an empty
        // answer.
        Fill(dialog, {{"edID", " player01 "},
                      {"edPwd", "pa&ss=1"},
                      {"edPwd1", "pa&ss=1"},
                      {"edQ1", "问题"},
                      {"edName", "not sent"}});
        Edit(dialog, "edPwd")->setFocus();
        dialog->ConfirmButton()->click();
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, QString::fromStdString(c.reply.text));
        EXPECT_EQ(boxes_.shown[0].caption, "提示");
        EXPECT_FALSE(enabled_while_shown);
        EXPECT_EQ(dialog->isVisible(), c.stays_open);
        EXPECT_TRUE(dialog->ConfirmButton()->isEnabled());
        // Only the refused reply leaves the dialog open, with focus back on edID; closing it here
        // makes the next round start from a fresh opening.
        if (c.stays_open) {
            EXPECT_EQ(dialog->focusWidget(), Edit(dialog, "edID"));
            dialog->close();
        }
    }
    // One RegistrationInput per round, sent_[0] coming from the refused round; RegistrationStarted
    // carried the untrimmed account.
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].username, " player01 ");
    EXPECT_EQ(sent_[0].password, "pa&ss=1");
    EXPECT_EQ(sent_[0].question, "问题");
    EXPECT_EQ(sent_[0].answer, "");
    EXPECT_EQ(sent_[0].promote_id, 42);
    EXPECT_EQ(new_account, " player01 ");
}

// The player closes and reopens the dialog while a registration is under way: no second request
// can start, and the late reply is told, naming the account it belongs to, without closing the
// new opening or touching its fields.
TEST(NewAccountDialog, ReopenedWhileARequestRunsSendsNoSecondAndTheLateReplyLeavesItOpen) {
    // requests counts callback runs; release lets the callback's wait end early.
    std::atomic<int> requests{0};
    std::atomic<bool> release{false};
    // Built on its own with just a callback and promote id 0. The callback polls release every 10
    // ms for up to 500 rounds, about five seconds, so its request stays under way until the
    // timer's lambda sets release.
    TFrmNewAccount dialog(
        [&](const account::RegistrationInput&) -> std::optional<account::RegistrationMessage> {
            ++requests;
            for (int i = 0; i < 500 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return account::RegistrationMessage{"注册成功。", account::MessageIcon::kInformation,
                                                account::DialogFollowUp::kClose};
        },
        0);
    testing::PresenterCapture boxes;
    bool second_click_possible = true;
    // A zero timer runs only when an event loop processes it, which the test expects while the
    // first click's request is still waiting. Inside, the dialog is closed, re-initialised and
    // reopened, the confirm button sampled, a second account typed and the button clicked, before
    // release ends the wait.
    QTimer::singleShot(0, [&] {
        dialog.close();
        dialog.Initializa(nullptr);
        dialog.show();
        second_click_possible = dialog.ConfirmButton()->isEnabled();
        dialog.findChild<QLineEdit*>("edID")->setText("player02");
        dialog.ConfirmButton()->click();
        release = true;
    });
    dialog.show();
    dialog.findChild<QLineEdit*>("edID")->setText("player01");
    for (const char* name : {"edPwd", "edPwd1"})
        dialog.findChild<QLineEdit*>(name)->setText("secret1");
    // The click returns only after the reply is handled: one request in all, the button was
    // disabled on the reopened dialog, and the single box names player01 though edID now holds
    // player02. The dialog stays open despite the kClose follow-up.
    dialog.ConfirmButton()->click();
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(second_click_possible);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "帐号 player01：注册成功。");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edID")->text(), "player02");
    EXPECT_TRUE(dialog.ConfirmButton()->isEnabled());
}

// With result false the change shows no box, records one call with account, new, repeated new and
// old password in that order, and leaves the button disabled with the dialog open; reopening
// re-enables it and empties edtOld.
TEST_F(AccountDialogsTest, ChangePasswordSubmitDisablesUntilReopened) {
    TFRMChangePWD* dialog = dialogs_.FRMChangePWD();
    dialog->show();
    Fill(dialog,
         {{"edtID", "player01"}, {"edtOld", "old1"}, {"edtNew", "new1"}, {"edtNew1", "new1"}});
    dialog->ConfirmButton()->click();
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(operations_.calls,
              (std::vector<QStringList>{{"change", "player01", "new1", "new1", "old1"}}));
    EXPECT_FALSE(dialog->ConfirmButton()->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
    dialog->show();
    EXPECT_TRUE(dialog->ConfirmButton()->isEnabled());
    EXPECT_TRUE(Edit(dialog, "edtOld")->text().isEmpty());

    operations_.result = true;  // an operation that succeeds reports it and closes
    Fill(dialog,
         {{"edtID", "player01"}, {"edtOld", "old1"}, {"edtNew", "new1"}, {"edtNew1", "new1"}});
    dialog->ConfirmButton()->click();
    // With result true one box reports success and the dialog closes.
    EXPECT_EQ(boxes_.Texts(), std::vector<QString>{"密码修改成功"});
    EXPECT_FALSE(dialog->isVisible());
}

// Retrieval with no new password is refused with a box; once edPwd is filled, the call carries id,
// new password, both questions and answers, and the birthday last, and the button is disabled.
TEST_F(AccountDialogsTest, RetrievalAndTelephoneHandTheirFieldsOn) {
    TfrmGetBackPwd* retrieval = dialogs_.frmGetBackPwd();
    retrieval->show();
    Fill(retrieval, {{"edtID", "id"},
                     {"edBtd", "1990"},
                     {"edQ1", "q1"},
                     {"edA1", "a1"},
                     {"edQ2", "q2"},
                     {"edA2", "a2"}});
    retrieval->ConfirmButton()->click();
    EXPECT_EQ(boxes_.Texts(), std::vector<QString>{"新密码不能为空"});
    Fill(retrieval, {{"edPwd", "new"}});
    retrieval->ConfirmButton()->click();
    EXPECT_FALSE(retrieval->ConfirmButton()->isEnabled());
    retrieval->close();

    TFrmPhoneRegAccount* phone = dialogs_.FrmPhoneRegAccount();
    phone->show();
    // A number containing a letter is refused and focus returns to edID; with digits only, the
    // number, code and password are handed on.
    Fill(phone, {{"edID", "1380013800a"}, {"edPwd", "1234"}, {"EditPasswd", "pw"}});
    phone->ConfirmButton()->click();
    // back() because the retrieval dialog's box is still in the list.
    EXPECT_EQ(boxes_.shown.back().text, "手机号必须是数字.");
    EXPECT_EQ(phone->focusWidget(), Edit(phone, "edID"));
    Fill(phone, {{"edID", "13800138000"}});
    phone->ConfirmButton()->click();
    EXPECT_TRUE(phone->isVisible());  // the operation sends nothing and reports no success
    EXPECT_EQ(operations_.calls,
              (std::vector<QStringList>{{"getback", "id", "new", "q1", "a1", "q2", "a2", "1990"},
                                        {"phone", "13800138000", "1234", "pw"}}));
    phone->close();
}

}  // namespace
}  // namespace launcher::ui
