#pragma once
// What the four account dialogs share: plain system-styled dialogs created once and shown again
// and again; the account field takes the focus whenever one opens; closing runs the dialog's
// FormClose (clearing and re-enabling); check refusals are shown and focus their field.

#include <QDialog>
#include <QString>

#include "core/account/input_checks.hpp"

class QAbstractButton;
class QFormLayout;
class QLayout;
class QLineEdit;
class QPushButton;

namespace launcher::ui {

// Swallows typed characters the filter refuses; keys without printable text (backspace, Enter,
// arrows, shortcuts such as paste) pass. Pasted text is not filtered. The edit takes no input
// method, whose composed text would arrive without key presses.
class KeyFilter : public QObject {
  public:
    using Allowed = bool (*)(char32_t);
    static void Install(QLineEdit* edit, Allowed allowed);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    KeyFilter(Allowed allowed, QObject* parent) : QObject(parent), allowed_(allowed) {}
    Allowed allowed_;
};

class AccountDialog : public QDialog {
    Q_OBJECT
  public:
    // The submit or confirm button, which a gate answer enables again.
    virtual QAbstractButton* ConfirmButton() const = 0;
    // Hides the dialog; when it was open, runs FormClose.
    void done(int result) override;

  protected:
    AccountDialog(const QString& class_name, QWidget* parent);

    virtual QLineEdit* AccountField() const = 0;
    // Runs whenever the dialog closes.
    virtual void FormClose() {}

    static QLineEdit* MakeEdit(QWidget* owner, const char* name, int max_length = 0,
                               bool masked = false);
    // MakeEdit, placed as a labelled row of `form`.
    static QLineEdit* AddEdit(QFormLayout& form, QWidget* owner, const char* name,
                              const QString& label, int max_length = 0, bool masked = false);
    QPushButton* AddButton(const char* name, const QString& text);
    // Places `body` above a row of `left` (may be null), `confirm` and `cancel`: the confirm
    // button is the default one (Enter), the cancel button closes; the size is fixed.
    void Arrange(QLayout* body, QWidget* left, QPushButton* confirm, QPushButton* cancel);
    // Shows the refusal's message after putting the focus on its field.
    void Refuse(const account::InputRefusal& refusal);

    void showEvent(QShowEvent* event) override;

  private:
    QString class_name_;
};

// UTF-8 text of an edit, as typed.
std::string Typed(const QLineEdit* edit);

}  // namespace launcher::ui
