#include "ui/app/damaged_launcher.hpp"

#include <QGuiApplication>
#include <QMessageBox>

namespace launcher::ui {

bool DisplayAvailable() {
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

void ShowDamagedLauncherBox() {
    QMessageBox box(QMessageBox::Critical, "提示", kDamagedLauncherText, QMessageBox::Ok);
    box.exec();
}

}  // namespace launcher::ui
