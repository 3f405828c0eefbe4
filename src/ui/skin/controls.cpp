#include "ui/skin/controls.hpp"

#include <QHeaderView>
#include <exception>

namespace launcher::ui {

namespace {
IuApplication* g_application = nullptr;
}

IuApplication* Application() { return g_application; }
void SetApplication(IuApplication* application) { g_application = application; }

TuInfLable::TuInfLable(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

TuTreeView::TuTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
}

TuPWEdit::TuPWEdit(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
}

TuCommandButton::TuCommandButton(void (IuApplication::*command)(), bool guard, QWidget* parent)
    : QPushButton(parent), command_(command), guard_(guard) {
    connect(this, &QPushButton::clicked, this, &TuCommandButton::Run);
}

void TuCommandButton::Run() {
    IuApplication* application = Application();
    if (!application) return;
    if (guard_) setEnabled(false);
    try {
        (application->*command_)();
    } catch (const std::exception&) {
        // The controller reports its own failures; the button must come back regardless.
    }
    if (guard_) setEnabled(true);
}

TuCloseButton::TuCloseButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        if (IuApplication* application = Application()) {
            application->CloseLauncher();
        } else {
            window()->close();
        }
    });
}

}  // namespace launcher::ui
