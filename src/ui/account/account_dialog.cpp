/*
 * Shared machinery for the account dialogs: labelled edits, a fixed-size button row, refusals
 * shown with the focus on the refused field, and logging of opening and closing. KeyFilter,
 * installed on an edit, drops key presses whose printable characters fail a predicate. showEvent
 * focuses the account field only on openings the program makes. done runs the subclass's FormClose
 * only when the dialog was visible, so closing an already hidden dialog clears nothing twice.
 */
#include "ui/account/account_dialog.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/app/diagnostics.hpp"
#include "ui/app/message_box.hpp"
#include "ui/app/qt_text.hpp"
#include "ui/app/window_focus.hpp"

namespace launcher::ui {

void KeyFilter::Install(QLineEdit* edit, Allowed allowed) {
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The filter is parented to the edit, so it is deleted together with the edit.
    edit->installEventFilter(new KeyFilter(allowed, edit));
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys without text and Ctrl combinations such as paste return false and reach the edit
    // unfiltered.
    if (text.isEmpty() || key->modifiers().testFlag(Qt::ControlModifier))
        return false;
    // One refused character swallows the whole key press. With a digits-only filter, text "a1" is
    // refused at 'a', so nothing is inserted.
    for (const char32_t character : text.toUcs4()) {
        if (character < 0x20 || character == 0x7F)
            continue;  // backspace, Enter, Escape, Tab: the edit or the dialog handles them
        if (!allowed_(character))
            return true;
    }
    return false;
}

AccountDialog::AccountDialog(const QString& class_name, QWidget* parent)
    : QDialog(parent), class_name_(class_name) {
    setObjectName(class_name);
    // A fixed border with only the system menu's close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

QLineEdit* AccountDialog::MakeEdit(QWidget* owner, const char* name, int max_length, bool masked) {
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    if (max_length > 0)
        edit->setMaxLength(max_length);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLineEdit* AccountDialog::AddEdit(QFormLayout& form, QWidget* owner, const char* name,
                                  const QString& label, int max_length, bool masked) {
    QLineEdit* edit = MakeEdit(owner, name, max_length, masked);
    form.addRow(label, edit);
    return edit;
}

QPushButton* AccountDialog::AddButton(const char* name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    // With autoDefault off, a focused button does not take Enter; only the button Arrange makes
    // the default does.
    button->setAutoDefault(false);
    return button;
}

void AccountDialog::Arrange(QLayout* body, QWidget* left, QPushButton* confirm,
                            QPushButton* cancel) {
    confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    if (left)
        buttons->addWidget(left);
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AccountDialog::Refuse(const account::InputRefusal& refusal) {
    if (!refusal.focus.empty()) {
        // The refusal names its field by object name, which MakeEdit set on every edit. An unknown
        // name leaves the focus where it is and the message is still shown.
        if (auto* field = findChild<QLineEdit*>(Q(std::string(refusal.focus))))
            field->setFocus();
    }
    const BoxIcon icon =
        refusal.icon == account::MessageIcon::kError ? BoxIcon::kError : BoxIcon::kInformation;
    ShowMessage(this, icon, QString::fromUtf8(refusal.caption), Q(refusal.text));
}

void AccountDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // They neither move the focus nor log an opening.
    if (event->spontaneous())
        return;
    AccountField()->setFocus();
    Diagnostics::Instance().Line(QString("dialog: %1 opened").arg(class_name_));
}

void AccountDialog::done(int result) {
    // Visibility is read before QDialog::done hides the dialog; a second done on a hidden dialog
    // therefore skips FormClose and the log line.
    const bool was_open = isVisible();
    QDialog::done(result);
    if (!was_open)
        return;
    FormClose();
    ReturnFocusTo(parentWidget());
    Diagnostics::Instance().Line(QString("dialog: %1 closed").arg(class_name_));
}

std::string Typed(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace launcher::ui
