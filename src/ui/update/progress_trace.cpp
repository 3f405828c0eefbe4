/*
 * Writes the update's progress lines to the diagnostics trace, throttled separately for each
 * ProgressTrace object: a changed step is written at once, an unchanged one at most every 200 ms.
 */
#include "ui/update/progress_trace.hpp"

#include <QProgressBar>

#include "ui/app/diagnostics.hpp"

namespace launcher::ui {

namespace {

QString BarText(const QProgressBar* bar) {
    // A value below zero is written as 0, and a null bar as "0/0".
    return bar ? QString("%1/%2").arg(bar->value() < 0 ? 0 : bar->value()).arg(bar->maximum())
               : QString("0/0");
}

}  // namespace

void ProgressTrace::Observe(const QString& step, const QString& label, const QProgressBar* cur,
                            const QProgressBar* all) {
    const Diagnostics& diagnostics = Diagnostics::Instance();
    if (!diagnostics.Enabled())
        return;
    const bool changed = step != last_step_;
    // The timer is invalid before the first line, so the first call always writes.
    if (!changed && since_last_.isValid() && since_last_.elapsed() < 200)
        return;
    last_step_ = step;
    since_last_.start();
    diagnostics.Line(
        QString("progress: %1 | cur %2 | all %3").arg(label, BarText(cur), BarText(all)));
}

}  // namespace launcher::ui
