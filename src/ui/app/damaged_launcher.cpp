/*
 * Checks whether the platform can show a box at all, and shows the damaged-launcher error box with
 * no parent window, its fixed caption and its text.
 */
#include "ui/app/damaged_launcher.hpp"

#include <QGuiApplication>

#include "ui/app/message_box.hpp"

namespace launcher::ui {

bool DisplayAvailable() {
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

void ShowDamagedLauncherBox() {
    ShowMessage(nullptr, BoxIcon::kError, "提示", kDamagedLauncherText);
}

}  // namespace launcher::ui
