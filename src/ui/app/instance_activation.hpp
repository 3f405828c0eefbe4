#pragma once
// The running launcher listens on a local socket named after its instance lock; a second start
// of the same title connects, asks it to come to the front, and exits.

#include <QLocalServer>
#include <QString>
#include <functional>

namespace launcher::ui {

// Asks the running instance at `socket_path` to come to the front. Returns false when nobody
// answered within a short wait.
bool ActivateRunningInstance(const QString& socket_path);

// Listens for activation requests of later starts; `activate` runs on the UI thread.
class InstanceActivationServer : public QObject {
    Q_OBJECT
public:
    InstanceActivationServer(const QString& socket_path, std::function<void()> activate,
                             QObject* parent = nullptr);

private:
    QLocalServer server_;
    std::function<void()> activate_;
};

}  // namespace launcher::ui
