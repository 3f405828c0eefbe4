#pragma once
// Drawing helpers of the demo skin's look: a warm palette of stone, bronze and gold, seeded
// textures, blurred glows and outlined gold lettering. Everything is deterministic, so the same
// program draws the same bytes on every run.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <cstdint>

namespace skin_art {

namespace palette {
inline const QColor kGoldLight{255, 240, 180};
inline const QColor kGold{230, 176, 60};
inline const QColor kGoldDeep{138, 88, 20};
inline const QColor kBronze{122, 80, 34};
inline const QColor kBronzeDark{58, 36, 14};
inline const QColor kStoneLight{58, 42, 30};
inline const QColor kStoneDark{18, 12, 8};
inline const QColor kInk{10, 7, 5};
inline const QColor kEmber{255, 140, 40};
inline const QColor kLacquer{150, 28, 16};
inline const QColor kLacquerDark{70, 10, 6};
}  // namespace palette

// An empty (fully transparent) ARGB picture.
QImage Transparent(int width, int height);

// Blurs every channel of a premultiplied picture in place (three box passes, near-Gaussian).
void Blur(QImage& image, int radius);

// Draws `shape` blurred by `radius` in `color` onto `target`, shifted by (dx, dy): soft shadows
// and glows.
void DrawSoftShape(QImage& target, const QPainterPath& shape, const QColor& color, int radius,
                   qreal dx = 0, qreal dy = 0);

// A grey mottled stone texture of the given size from a fixed seed: light areas > 128.
QImage StoneTexture(int width, int height, std::uint32_t seed);

// The serif face for titles and buttons; the sans face for small text.
QFont SerifFont(int pixel_size, int weight = QFont::Black);
QFont SansFont(int pixel_size, int weight = QFont::Normal);

// The outline of `text` centred in `box`.
QPainterPath TextPath(const QString& text, const QFont& font, const QRectF& box);

struct GoldTextStyle {
    QColor top = palette::kGoldLight;
    QColor middle = palette::kGold;
    QColor bottom = palette::kGoldDeep;
    QColor outline = palette::kInk;
    qreal outline_width = 2;
    QColor glow = QColor(0, 0, 0, 0);  // transparent: no glow
    int glow_radius = 0;
    qreal dy = 0;  // shifts the lettering (a pressed button)
};

// Lettering with a vertical gold gradient, a dark outline and an optional glow behind it.
void DrawGoldText(QImage& target, const QString& text, const QFont& font, const QRectF& box,
                  const GoldTextStyle& style);

// Small corner brackets in bronze around `box`: the ornament of every panel.
void DrawCornerOrnaments(QPainter& painter, const QRectF& box, qreal arm);

}  // namespace skin_art
