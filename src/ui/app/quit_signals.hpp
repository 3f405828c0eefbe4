#pragma once
// SIGTERM and SIGINT end the launcher like a confirmed close: the event loop ends and the
// controller saves its settings on the way out.

#include <QObject>

namespace launcher::ui {

// Installs the handlers; `quit` runs on the UI thread when one of the signals arrives.
void QuitOnTerminationSignals(QObject* context, std::function<void()> quit);

}  // namespace launcher::ui
