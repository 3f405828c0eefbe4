#pragma once
// Optional trace for the demo and the end-to-end tests: with LAUNCHER_DIAGNOSTICS set to a
// folder, status lines and the filled server tree go to standard output and the window is saved
// as a picture in that folder after each tree fill. With LAUNCHER_AUTO_START=1 as well, the
// start button is pressed as soon as the gate's token is answered, so the whole main job runs
// without a player. Players never set either; without them nothing is written.

#include <QString>

class QTreeWidget;
class QWidget;

namespace launcher::ui {

class Diagnostics {
public:
    static Diagnostics& Instance();

    bool Enabled() const { return !folder_.isEmpty(); }
    bool AutoStart() const { return Enabled() && auto_start_; }
    void Status(int kind, const QString& text) const;
    void TreeFilled(QWidget* window, const QTreeWidget& tree) const;
    // Saves a picture of the window as NAME.png in the folder.
    void Snapshot(QWidget* window, const QString& name) const;
    void Event(const QString& text) const;
    // One line as it stands (the update's progress lines).
    void Line(const QString& text) const;

private:
    Diagnostics();
    QString folder_;
    bool auto_start_ = false;
};

}  // namespace launcher::ui
