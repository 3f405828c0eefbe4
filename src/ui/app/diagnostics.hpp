#pragma once
// Optional trace for the demo and the end-to-end tests: with LAUNCHER_DIAGNOSTICS set to a
// folder, status lines, the filled server tree and the window's layout go to standard output,
// and pictures of what the player sees (backdrop and window composed) are saved in that folder. With LAUNCHER_AUTO_START=1 as well, the
// start button is pressed as soon as the gate's token is answered, so the whole main job runs
// without a player. With LAUNCHER_CATALOGUE_RETRY_MS (milliseconds, comma-separated) as well, a
// catalogue that could not be read is tried again after those waits, so a test need not wait
// for the player's. Players never set any; without them nothing is written.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

class QTreeWidget;
class QWidget;

namespace launcher::ui {
class TMainForm;
}

namespace launcher::ui {

class Diagnostics {
public:
    static Diagnostics& Instance();

    bool Enabled() const { return !folder_.isEmpty(); }
    bool AutoStart() const { return Enabled() && auto_start_; }
    // The waits of LAUNCHER_CATALOGUE_RETRY_MS; empty when unset or not all positive numbers.
    std::vector<std::chrono::milliseconds> CatalogueRetryDelays() const;
    void Status(int kind, const QString& text) const;
    void TreeFilled(QWidget* window, const QTreeWidget& tree) const;
    // Saves a picture of the window as NAME.png in the folder.
    void Snapshot(QWidget* window, const QString& name) const;
    void Event(const QString& text) const;
    // The window's place and size on the screen, then every skin-created control.
    void WindowLayout(const TMainForm& form) const;
    // One line as it stands (the update's progress lines).
    void Line(const QString& text) const;
    // Notes how long after the trace began (at the launcher's start) a stage of the start ended;
    // the last stage prints every note as "start timing: STAGE N ms", so a launcher that stops
    // early prints none.
    void StartTiming(const QString& stage, bool last = false) const;

private:
    Diagnostics();
    QString folder_;
    QElapsedTimer since_start_;
    mutable QStringList timings_;
    bool auto_start_ = false;
};

}  // namespace launcher::ui
