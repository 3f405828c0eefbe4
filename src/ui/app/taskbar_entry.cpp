#include "ui/app/taskbar_entry.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "platform/display/window_state.hpp"

namespace launcher::ui {

namespace {

// Sets the state before each mapping: a window manager reads it then, and drops it on unmapping.
class SkipTaskbarOnShow : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !event->spontaneous())
            Mark(*static_cast<QWidget*>(watched));
        return false;
    }

  private:
    static void Mark(QWidget& window) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11)
            platform::SkipTaskbarOnMap(x11->display(), window.winId());
    }
};

// The sign's glyph, centred on the origin, for a picture of kGlyphSize pixels. It is thickened
// by its outline rather than drawn from a bold face: the window's texts use the regular face, and
// a second face costs megabytes and milliseconds at start. One outline serves every size.
constexpr int kGlyphSize = 128;

QPainterPath SignGlyph() {
    QFont font;
    font.setPixelSize(kGlyphSize * 5 / 8);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QStringLiteral("传"));
    glyph.translate(-glyph.boundingRect().center());
    return glyph;
}

QPixmap IconPicture(int size, const QPainterPath& glyph) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF round(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QRadialGradient fill(round.center(), size * 0.5);
    fill.setColorAt(0, QColor(200, 40, 30));
    fill.setColorAt(1, QColor(90, 10, 10));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(230, 180, 60), size / 16.0));
    painter.drawEllipse(round);
    const qreal scale = qreal(size) / kGlyphSize;
    painter.translate(round.center());
    painter.scale(scale, scale);
    const QColor gold(250, 215, 110);
    painter.setPen(QPen(gold, kGlyphSize / 28.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(gold);
    painter.drawPath(glyph);
    return picture;
}

}  // namespace

void KeepOffTaskbar(QWidget& window) {
    window.installEventFilter(new SkipTaskbarOnShow(&window));
}

QIcon BuiltInIcon() {
    const QPainterPath glyph = SignGlyph();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128})
        icon.addPixmap(IconPicture(size, glyph));
    return icon;
}

}  // namespace launcher::ui
