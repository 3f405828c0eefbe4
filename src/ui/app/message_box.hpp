#pragma once
// Every message box of the launcher goes through here: a modal box with the exact caption, an
// OK button (or Yes/No for a question) and, with the diagnostics trace on, one line
// "message: ICON | CAPTION | TEXT" printed before the box opens.

#include <QString>
#include <functional>

class QWidget;

namespace launcher::ui {

enum class BoxIcon { kNone, kInformation, kWarning, kError, kQuestion };

struct MessageBoxRequest {
    QWidget* parent = nullptr;
    BoxIcon icon = BoxIcon::kInformation;
    QString caption;
    QString text;
    bool yes_no = false;  // Yes/No buttons ("是", "否") instead of OK
};

// Shows the box and waits for the player. True for OK or Yes.
bool ShowMessageBox(const MessageBoxRequest& request);
void ShowMessage(QWidget* parent, BoxIcon icon, const QString& caption, const QString& text);

// The trace line for a box, line breaks written as the two characters "\r" and "\n".
QString MessageTraceLine(const MessageBoxRequest& request);

// Tests answer the boxes themselves: while a presenter is set it takes the place of the box
// (the trace line is still written). An empty function restores the real box.
using MessagePresenter = std::function<bool(const MessageBoxRequest&)>;
void SetMessagePresenter(MessagePresenter presenter);

}  // namespace launcher::ui
