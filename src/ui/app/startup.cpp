#include "ui/app/startup.hpp"

#include <QApplication>

namespace launcher::ui {

int RunLauncher(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}

}  // namespace launcher::ui
