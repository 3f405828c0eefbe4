#include "ui/app/diagnostics.hpp"

#include <QDir>
#include <QTreeWidget>
#include <cstdio>

namespace launcher::ui {

namespace {
void WriteLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

Diagnostics& Diagnostics::Instance() {
    static Diagnostics diagnostics;
    return diagnostics;
}

Diagnostics::Diagnostics()
    : folder_(qEnvironmentVariable("LAUNCHER_DIAGNOSTICS")),
      auto_start_(qEnvironmentVariable("LAUNCHER_AUTO_START") == "1") {}

void Diagnostics::Status(int kind, const QString& text) const {
    if (Enabled()) WriteLine(QString("status %1: %2").arg(kind).arg(text));
}

void Diagnostics::Event(const QString& text) const {
    if (Enabled()) WriteLine("event: " + text);
}

void Diagnostics::Line(const QString& text) const {
    if (Enabled()) WriteLine(text);
}

void Diagnostics::TreeFilled(QWidget* window, const QTreeWidget& tree) const {
    if (!Enabled()) return;
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = tree.topLevelItem(g);
        WriteLine("tree group: " + group->text(0));
        for (int s = 0; s < group->childCount(); ++s) {
            const QTreeWidgetItem* server = group->child(s);
            WriteLine(QString("tree server: %1%2").arg(server->text(0),
                                                       server->isSelected() ? " (selected)" : ""));
        }
    }
    Snapshot(window, "launcher");
}

void Diagnostics::Snapshot(QWidget* window, const QString& name) const {
    if (!Enabled() || !window) return;
    QDir().mkpath(folder_);
    window->grab().save(QDir(folder_).filePath(name + ".png"));
}

}  // namespace launcher::ui
