#pragma once
// The update's progress in the LAUNCHER_DIAGNOSTICS trace: one line at each change of step and
// at most every 200 ms otherwise, "progress: LABEL | cur POS/MAX | all POS/MAX".

#include <QElapsedTimer>
#include <QString>

class QProgressBar;

namespace launcher::ui {

class ProgressTrace {
  public:
    // `step` names the current step; a new value is written at once.
    void Observe(const QString& step, const QString& label, const QProgressBar* cur,
                 const QProgressBar* all);

  private:
    QString last_step_;
    QElapsedTimer since_last_;
};

}  // namespace launcher::ui
