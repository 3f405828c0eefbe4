#pragma once
// Where the launcher's windows may lie: the primary screen without its panels.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "core/app/controller_rules.hpp"

namespace launcher::ui {

inline app::Area AvailableScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0, 1 << 16, 1 << 16};  // nowhere to fit into: nothing is moved back
    const QRect area = screen->availableGeometry();
    return {area.left(), area.top(), area.width(), area.height()};
}

// Opens `window` centred on the screen, never beyond it.
inline void CentreOnScreen(QWidget& window) {
    const app::Point at =
        app::CentredInside(window.width(), window.height(), AvailableScreenArea());
    window.move(at.left, at.top);
}

}  // namespace launcher::ui
