#pragma once
// Optional trace for the demo and the end-to-end tests: with LAUNCHER_DIAGNOSTICS set to a
// folder, status lines and the filled server tree go to standard output and the window is saved
// as a picture in that folder after each tree fill. Players never set it; without it nothing
// is written.

#include <QString>

class QTreeWidget;
class QWidget;

namespace launcher::ui {

class Diagnostics {
public:
    static Diagnostics& Instance();

    bool Enabled() const { return !folder_.isEmpty(); }
    void Status(int kind, const QString& text) const;
    void TreeFilled(QWidget* window, const QTreeWidget& tree) const;
    void Event(const QString& text) const;

private:
    Diagnostics();
    QString folder_;
};

}  // namespace launcher::ui
