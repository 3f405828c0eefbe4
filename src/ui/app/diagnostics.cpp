/*
 * Keeps one process-wide trace object whose settings come from environment variables, read once on
 * first use; every output method returns at once unless a folder is set. Lines go to standard
 * output and are flushed one by one. Start timings are gathered and printed together only at the
 * last stage. Snapshots are saved as PNG files in the folder; a main form supplies its composed
 * picture, and any other window is grabbed as it stands.
 */
#include "ui/app/diagnostics.hpp"

#include "ui/skin/main_form.hpp"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>
#include <cstdio>

namespace launcher::ui {

namespace {
// Flushing after each line lets a reader of the pipe get it as soon as it is written, not when the
// buffer fills or the process ends.
void WriteLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

Diagnostics& Diagnostics::Instance() {
    // Built on the first call, so the elapsed clock that start timings count from starts then.
    static Diagnostics diagnostics;
    return diagnostics;
}

Diagnostics::Diagnostics()
    : folder_(qEnvironmentVariable("LAUNCHER_DIAGNOSTICS")),
      auto_start_(qEnvironmentVariable("LAUNCHER_AUTO_START") == "1") {
    since_start_.start();
}

std::vector<std::chrono::milliseconds> Diagnostics::CatalogueRetryDelays() const {
    if (!Enabled())
        return {};
    std::vector<std::chrono::milliseconds> delays;
    // An unset variable splits into one empty item, which fails toInt and gives an empty list. One
    // bad item empties the whole list rather than keeping the good ones: "500,x" and "500,0" both
    // give nothing.
    for (const QString& item : qEnvironmentVariable("LAUNCHER_CATALOGUE_RETRY_MS").split(',')) {
        bool number = false;
        const int milliseconds = item.trimmed().toInt(&number);
        if (!number || milliseconds <= 0)
            return {};
        delays.emplace_back(milliseconds);
    }
    return delays;
}

void Diagnostics::Status(int kind, const QString& text) const {
    if (Enabled())
        WriteLine(QString("status %1: %2").arg(kind).arg(text));
}

void Diagnostics::Event(const QString& text) const {
    if (Enabled())
        WriteLine("event: " + text);
}

void Diagnostics::Line(const QString& text) const {
    if (Enabled())
        WriteLine(text);
}

void Diagnostics::StartTiming(const QString& stage, bool last) const {
    if (!Enabled())
        return;
    // Elapsed nanoseconds as milliseconds with one decimal; for example 1234567 ns prints as
    // "1.2".
    timings_ << QString("start timing: %1 %2 ms")
                    .arg(stage)
                    .arg(static_cast<double>(since_start_.nsecsElapsed()) / 1e6, 0, 'f', 1);
    // Earlier stages only collect. The last stage prints the notes in order and clears them, so a
    // later last stage prints only the notes made since.
    if (!last)
        return;
    for (const QString& line : timings_)
        WriteLine(line);
    timings_.clear();
}

void Diagnostics::TreeFilled(QWidget* window, const QTreeWidget& tree) const {
    if (!Enabled())
        return;
    // Only two levels are written: groups at the top and their servers as children. Deeper items
    // are skipped.
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = tree.topLevelItem(g);
        WriteLine("tree group: " + group->text(0));
        for (int s = 0; s < group->childCount(); ++s) {
            const QTreeWidgetItem* server = group->child(s);
            WriteLine(QString("tree server: %1%2")
                          .arg(server->text(0), server->isSelected() ? " (selected)" : ""));
        }
    }
    Snapshot(window, "launcher");
}

void Diagnostics::Snapshot(QWidget* window, const QString& name) const {
    if (!Enabled() || !window)
        return;
    // mkpath also creates missing parent folders. A failed save is not reported.
    QDir().mkpath(folder_);
    const QString path = QDir(folder_).filePath(name + ".png");
    // A main form is saved from its composed picture, backdrop and window together. Any other
    // window is saved by grabbing the widget itself.
    if (const auto* form = qobject_cast<const TMainForm*>(window)) {
        form->ComposedPicture().save(path);
    } else {
        window->grab().save(path);
    }
}

void Diagnostics::WindowLayout(const TMainForm& form) const {
    if (!Enabled())
        return;
    const QRect window = form.geometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size stays invalid and prints as -1x-1.
    const QSize screen_size = screen ? screen->geometry().size() : QSize();
    WriteLine(QString("window: %1,%2 %3x%4 screen %5x%6")
                  .arg(window.x())
                  .arg(window.y())
                  .arg(window.width())
                  .arg(window.height())
                  .arg(screen_size.width())
                  .arg(screen_size.height()));
    for (const CreatedControl& control : form.SkinControls()) {
        const QWidget* widget = control.widget;
        if (!widget)
            continue;
        // The position is taken relative to the form, not to the direct parent, so nested controls
        // share one origin. isVisibleTo tells whether the control would show when the form is
        // shown.
        const QPoint at = widget->mapTo(&form, QPoint(0, 0));
        WriteLine(QString("control: %1 %2 %3,%4 %5x%6 %7 %8")
                      .arg(control.class_name, widget->objectName())
                      .arg(at.x())
                      .arg(at.y())
                      .arg(widget->width())
                      .arg(widget->height())
                      .arg(widget->isEnabled() ? "enabled" : "disabled",
                           widget->isVisibleTo(&form) ? "visible" : "hidden"));
    }
}

}  // namespace launcher::ui
