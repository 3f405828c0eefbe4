/*
 * Raster helpers that the skin pictures are built from: fresh transparent layers, a separable box
 * blur, soft blurred shapes, a seeded stone texture, font setup and gradient lettering.
 * DrawSoftShape paints a shape on a private layer made by Transparent, blurs it with Blur, and
 * then composes it onto the target. Blur runs BoxPass three times along rows and then columns.
 * DrawGoldText builds on TextPath, and on DrawSoftShape for its glow. Each function that takes a
 * QImage opens and closes its own QPainter on it, so a caller must end any painter it holds on
 * that image first. Nothing is shared between calls, and StoneTexture takes all its randomness
 * from its seed.
 */
#include "art.hpp"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace skin_art {

QImage Transparent(int width, int height) {
    // A new QImage's pixel memory is uninitialized, so the fill is what makes it transparent. The
    // premultiplied 32-bit format is also what Blur's scanline reads assume.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

namespace {

// One box pass along rows (`step` 1) or columns (`step` = row length), every channel at once.
void BoxPass(std::vector<std::array<int, 4>>& pixels, int count, int lines, int step, int stride,
             int radius) {
    // Results go to a separate line buffer. Writing them back in place would feed already blurred
    // values into the running sum for the following pixels.
    std::vector<std::array<int, 4>> line(count);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        // Indices outside the line are clamped to its ends, so an edge pixel is counted repeatedly
        // instead of fading toward zero. With radius 2 at i = 0, the window reads indices 0, 0, 0,
        // 1, 2.
        auto at = [&](int i) -> std::array<int, 4>& {
            return pixels[l * stride + std::clamp(i, 0, count - 1) * step];
        };
        // Seeds the running sum with the window centred on index 0.
        std::array<int, 4> sum{};
        for (int i = -radius; i <= radius; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += at(i)[c];
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 4; ++c)
                line[i][c] = sum[c] / window;
            for (int c = 0; c < 4; ++c)
                sum[c] += at(i + radius + 1)[c] - at(i - radius)[c];
        }
        for (int i = 0; i < count; ++i)
            pixels[l * stride + i * step] = line[i];
    }
}

}  // namespace

void Blur(QImage& image, int radius) {
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    // Each channel is unpacked to an int so the window sums can exceed 255 without wrapping. Alpha
    // is stored first.
    std::vector<std::array<int, 4>> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            pixels[y * w + x] = {qAlpha(row[x]), qRed(row[x]), qGreen(row[x]), qBlue(row[x])};
    }
    // Three box passes approximate a Gaussian, and halving the requested radius keeps the overall
    // spread near it. Radius 14 gives pass radius 7 (window 15), and radius 1 is raised to 1
    // rather than truncated to 0.
    const int pass_radius = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(pixels, w, h, 1, w, pass_radius);
        BoxPass(pixels, h, w, w, 1, pass_radius);
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const auto& p = pixels[y * w + x];
            // qRgba takes red, green, blue and alpha, so the alpha stored first goes last. All
            // four channels are averaged alike, so premultiplied colour stays within its alpha.
            row[x] = qRgba(p[1], p[2], p[3], p[0]);
        }
    }
}

void DrawSoftShape(QImage& target, const QPainterPath& shape, const QColor& color, int radius,
                   qreal dx, qreal dy) {
    QImage layer = Transparent(target.width(), target.height());
    {
        // The scoped painter ends before Blur reads the layer's pixels.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(dx, dy);
        p.fillPath(shape, color);
    }
    Blur(layer, radius);
    QPainter p(&target);
    // The whole layer, blurred fringe included, is composed over the target in the default
    // source-over mode.
    p.drawImage(0, 0, layer);
}

QImage StoneTexture(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<float> sum(static_cast<size_t>(width) * height, 0.f);
    float total_weight = 0;
    // Six octaves with cells of 96, 48, 24, 12, 6 and 3 pixels, each weighted by its cell size
    // (total 189), so coarse blotches dominate and fine grain adds detail.
    for (int cell = 96; cell >= 3; cell /= 2) {
        // Two extra grid points make the scaled grid larger than the picture in both directions,
        // so every row and column read below exists.
        const int gw = width / cell + 2;
        const int gh = height / cell + 2;
        QImage grid(gw, gh, QImage::Format_Grayscale8);
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x)
                grid.scanLine(y)[x] = static_cast<uchar>(random() >> 24);
        const QImage smooth =
            grid.scaled(gw * cell, gh * cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const float weight = static_cast<float>(cell);
        total_weight += weight;
        for (int y = 0; y < height; ++y) {
            const uchar* row = smooth.constScanLine(y);
            for (int x = 0; x < width; ++x)
                sum[y * width + x] += weight * row[x];
        }
    }
    QImage texture(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = sum[y * width + x] / total_weight;
            // Stretch the contrast around the middle: averaged octaves are flat otherwise.
            texture.scanLine(y)[x] =
                static_cast<uchar>(std::clamp(128 + (v - 128) * 2.2f, 0.f, 255.f));
        }
    return texture;
}

QFont SerifFont(int pixel_size, int weight) {
    QFont font("Noto Serif CJK SC");
    font.setPixelSize(pixel_size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont SansFont(int pixel_size, int weight) {
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(pixel_size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPainterPath TextPath(const QString& text, const QFont& font, const QRectF& box) {
    QPainterPath path;
    // addText puts the baseline at y = 0, so the glyphs sit mostly above the origin. Centring the
    // ink box, rather than the font metrics, puts the visible strokes in the middle of box
    // whatever the ascent and descent.
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    path.translate(box.center() - ink.center());
    return path;
}

void DrawGoldText(QImage& target, const QString& text, const QFont& font, const QRectF& box,
                  const GoldTextStyle& style) {
    QPainterPath path = TextPath(text, font, box);
    // The offset is applied after centring, so the glow, outline and gradient all move with the
    // letters.
    path.translate(0, style.dy);
    if (style.glow.alpha() > 0)
        DrawSoftShape(target, path, style.glow, style.glow_radius);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ink = path.boundingRect();
    if (style.outline_width > 0) {
        // The stroke straddles the outline, and the fill below covers its inner half. Doubling the
        // width therefore leaves outline_width visible outside the letters.
        p.setPen(QPen(style.outline, style.outline_width * 2, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.drawPath(path);
    }
    // The gradient spans the ink's own top to bottom, so any string runs from the top colour to
    // the bottom colour whatever its size.
    QLinearGradient fill(ink.topLeft(), ink.bottomLeft());
    fill.setColorAt(0, style.top);
    fill.setColorAt(0.5, style.middle);
    fill.setColorAt(1, style.bottom);
    p.fillPath(path, fill);
}

void DrawCornerOrnaments(QPainter& painter, const QRectF& box, qreal arm) {
    // save and restore keep this pen and render hint from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette::kGold, 1.5));
    const std::array<QPointF, 4> corners{box.topLeft(), box.topRight(), box.bottomRight(),
                                         box.bottomLeft()};
    for (const QPointF& c : corners) {
        // The signs point the arms inward: the top-left corner gets (+1, +1) and the bottom-right
        // (-1, -1).
        const qreal sx = c.x() < box.center().x() ? 1 : -1;
        const qreal sy = c.y() < box.center().y() ? 1 : -1;
        painter.drawLine(c, c + QPointF(sx * arm, 0));
        painter.drawLine(c, c + QPointF(0, sy * arm));
        // A small diamond stud just inside the corner.
        const QPointF stud = c + QPointF(sx * 4, sy * 4);
        QPainterPath diamond;
        // A diamond of half-diagonal 2.5 around the stud, which sits 4 px in from the corner on
        // both axes.
        diamond.moveTo(stud + QPointF(0, -2.5));
        diamond.lineTo(stud + QPointF(2.5, 0));
        diamond.lineTo(stud + QPointF(0, 2.5));
        diamond.lineTo(stud + QPointF(-2.5, 0));
        diamond.closeSubpath();
        painter.fillPath(diamond, palette::kGoldLight);
    }
    painter.restore();
}

}  // namespace skin_art
