#include "ui/app/message_box.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/app/diagnostics.hpp"
#include "ui/app/window_focus.hpp"

namespace launcher::ui {

namespace {

MessagePresenter& Presenter() {
    static MessagePresenter presenter;
    return presenter;
}

QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::kInformation:
            return QMessageBox::Information;
        case BoxIcon::kWarning:
            return QMessageBox::Warning;
        case BoxIcon::kError:
            return QMessageBox::Critical;
        case BoxIcon::kQuestion:
            return QMessageBox::Question;
        case BoxIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

QString IconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::kInformation:
            return "information";
        case BoxIcon::kWarning:
            return "warning";
        case BoxIcon::kError:
            return "error";
        case BoxIcon::kQuestion:
            return "question";
        case BoxIcon::kNone:
            break;
    }
    return "none";
}

// A window kept above the others (the new-account dialog) would cover a box that is not.
bool AWindowStaysOnTop() {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

bool ExecBox(const MessageBoxRequest& request) {
    QMessageBox box(QtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.parent);
    if (AWindowStaysOnTop())
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The texts come from the account service and the gate: markup in them is shown, not
    // rendered (a link in a "msg" would otherwise be clickable).
    box.setTextFormat(Qt::PlainText);
    // The window system's own button words would be English on many desktops.
    if (request.yes_no) {
        box.addButton(QMessageBox::Yes)->setText("是");
        box.addButton(QMessageBox::No)->setText("否");
    } else {
        box.addButton(QMessageBox::Ok)->setText("确定");
    }
    const int answer = box.exec();
    ReturnFocusTo(request.parent);
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

}  // namespace

QString MessageTraceLine(const MessageBoxRequest& request) {
    QString text = request.text;
    text.replace("\r", "\\r").replace("\n", "\\n");
    return QString("message: %1 | %2 | %3").arg(IconName(request.icon), request.caption, text);
}

bool ShowMessageBox(const MessageBoxRequest& request) {
    Diagnostics::Instance().Line(MessageTraceLine(request));
    if (Presenter())
        return Presenter()(request);
    return ExecBox(request);
}

void ShowMessage(QWidget* parent, BoxIcon icon, const QString& caption, const QString& text) {
    ShowMessageBox({parent, icon, caption, text, false});
}

void SetMessagePresenter(MessagePresenter presenter) {
    Presenter() = std::move(presenter);
}

}  // namespace launcher::ui
