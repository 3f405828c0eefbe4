#pragma once
// Keyboard focus for the launcher's windows. A window manager gives the focus of a closed dialog
// to whatever it likes (often itself): the launcher hands it back to the dialog's owner.

#include <QWidget>

namespace launcher::ui {

// Activates the window `owner` belongs to, which puts the keyboard focus back on its last focused
// field. Nothing when there is no owner or its window is hidden.
inline void ReturnFocusTo(QWidget* owner) {
    if (!owner)
        return;
    QWidget* window = owner->window();
    if (window->isVisible() && !window->isMinimized())
        window->activateWindow();
}

}  // namespace launcher::ui
