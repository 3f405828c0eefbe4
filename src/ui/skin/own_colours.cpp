#include "ui/skin/own_colours.hpp"

#include <QEvent>
#include <QPalette>
#include <QScrollBar>
#include <array>

namespace launcher::ui {

namespace {

QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto part = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
    return QColor(part(from.red(), to.red()), part(from.green(), to.green()),
                  part(from.blue(), to.blue()));
}

QString ScrollBarSheet(const OwnColours& colours) {
    return QString(
               "QScrollBar:vertical { background: %1; width: 10px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %2; min-height: 24px;"
               " border-radius: 4px; }"
               "QScrollBar:horizontal { background: %1; height: 10px; margin: 0; }"
               "QScrollBar::handle:horizontal { background: %2; min-width: 24px;"
               " border-radius: 4px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(colours.track.name(), colours.handle.name());
}

// A style sheet costs milliseconds the first time, and a bar is hidden until its list overflows:
// a bar takes its sheet when it is shown, and a new one at once if the colours change while it
// is shown.
void SetSheet(QScrollBar& bar, const QString& sheet) {
    if (bar.styleSheet() != sheet)
        bar.setStyleSheet(sheet);
}

class ColourFollower : public QObject {
  public:
    explicit ColourFollower(QAbstractScrollArea& area) : QObject(&area), area_(area) {
        area.installEventFilter(this);
        for (QScrollBar* bar : Bars())
            bar->installEventFilter(this);
        Apply();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &area_ && event->type() == QEvent::PaletteChange)
            Apply();
        else if (watched != &area_ && event->type() == QEvent::Show)
            SetSheet(*static_cast<QScrollBar*>(watched), sheet_);
        return false;
    }

  private:
    std::array<QScrollBar*, 2> Bars() const {
        return {area_.verticalScrollBar(), area_.horizontalScrollBar()};
    }

    // Applying the colours changes the palette again; unchanged values end that round.
    void Apply() {
        const QPalette palette = area_.palette();
        const OwnColours colours =
            ColoursBetween(palette.color(QPalette::Base), palette.color(QPalette::Text));
        if (palette.color(QPalette::Highlight) != colours.selection) {
            QPalette selected = palette;
            selected.setColor(QPalette::Highlight, colours.selection);
            area_.setPalette(selected);
        }
        // On the bars alone: a style sheet on the area would put back the palette it found when
        // it was first set whenever it is set again, and so drop the skin's later colours.
        sheet_ = ScrollBarSheet(colours);
        for (QScrollBar* bar : Bars()) {
            if (bar->isVisible())
                SetSheet(*bar, sheet_);
        }
    }

    QAbstractScrollArea& area_;
    QString sheet_;
};

}  // namespace

OwnColours ColoursBetween(const QColor& back, const QColor& text) {
    return {Mix(back, text, 0.08), Mix(back, text, 0.45), Mix(back, text, 0.3)};
}

void FollowOwnColours(QAbstractScrollArea& area) {
    new ColourFollower(area);
}

}  // namespace launcher::ui
