#pragma once
// What a taskbar shows of the launcher: one entry (the backdrop window's), with the launcher's
// icon.

#include <QIcon>

class QWidget;

namespace launcher::ui {

// Keeps `window` off the taskbar and the pager each time it is shown, on X11 desktops.
void KeepOffTaskbar(QWidget& window);

// The icon drawn into the program, for a skin without one.
QIcon BuiltInIcon();

}  // namespace launcher::ui
