// The window background: a stone-and-bronze body with soft shadowed edges, the gold title and
// the framed panels the controls sit in.

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <array>
#include <random>

#include "art.hpp"
#include "layout.hpp"
#include "pictures.hpp"

namespace skin_art {
namespace {

using namespace palette;

// A rounded rectangle as a path, shared by the body shadow, the mask, the rim and the panel
// shadows.
QPainterPath Rounded(const QRectF& box, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

// Warm dark stone, lighter at the top, with a mottled texture and darkened edges.
QImage BodyLayer(const QPainterPath& body) {
    // Painted on its own layer so the texture and vignette can be cut to the body shape without
    // touching the shadow already on the canvas.
    QImage layer = Transparent(layout::kWidth, layout::kHeight);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs over the body's height. The whole layer is filled here and trimmed by the
    // mask at the end.
    QLinearGradient base(0, layout::kBody.top(), 0, layout::kBody.bottom());
    base.setColorAt(0, kStoneLight);
    base.setColorAt(0.35, QColor(40, 28, 19));
    base.setColorAt(1, kStoneDark);
    p.fillRect(layer.rect(), base);
    // Overlay lightens where the texture is above 128 and darkens where it is below. At opacity
    // 0.22 it only mottles the stone, and the fixed seed 7 gives the same texture on each run.
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    p.setOpacity(0.22);
    p.drawImage(0, 0, StoneTexture(layout::kWidth, layout::kHeight, 7));
    // Opacity and mode go back to their defaults, so the vignette is composed normally.
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The radius is 0.62 × 900 = 558 px. The vignette is clear out to 55 % (about 307 px from the
    // centre), then darkens toward alpha 150 at the full radius.
    QRadialGradient vignette(layout::kBody.center(), layout::kWidth * 0.62);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(layer.rect(), vignette);
    // Keep the layer only inside the body, with its antialiased edge.
    QImage mask = Transparent(layout::kWidth, layout::kHeight);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.fillPath(body, Qt::black);
    }
    // DestinationIn keeps the layer only where the mask is opaque and scales it by the mask's
    // alpha, so the body's antialiased edge carries over.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    return layer;
}

// A gold rule that fades out at both ends.
void DrawRule(QPainter& p, qreal left, qreal right, qreal y) {
    // The band fades from transparent at both ends to gold in the middle.
    QLinearGradient rule(left, y, right, y);
    rule.setColorAt(0, QColor(0, 0, 0, 0));
    rule.setColorAt(0.5, kGold);
    rule.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(left, y, right - left, 1.5), rule);
    QColor shade = kInk;
    shade.setAlpha(200);
    // A dark line directly under the 1.5 px gold band gives the rule a shaded lower edge.
    p.fillRect(QRectF(left, y + 1.5, right - left, 1), shade);
}

// Seeded embers drifting over the header: small warm glows.
void DrawEmbers(QImage& canvas) {
    // A fixed seed gives the same sparks on each run. Each spark makes three draws in order, so
    // changing the count or the order moves every later spark.
    std::mt19937 random(1976);
    QPainterPath sparks;
    for (int i = 0; i < 38; ++i) {
        // x spans 330..799 and y 18..89. The radius spans 0.6..1.7 px, since at most 99/90 is
        // added.
        const qreal x = 330 + (random() % 470);
        const qreal y = 18 + (random() % 72);
        const qreal r = 0.6 + (random() % 100) / 90.0;
        sparks.addEllipse(QPointF(x, y), r, r);
    }
    // All sparks share one blurred layer for their glow. The sharp cores are then painted over it
    // by a fresh painter, after DrawSoftShape has finished with the canvas.
    DrawSoftShape(canvas, sparks, QColor(255, 150, 50, 200), 4);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(sparks, QColor(255, 214, 140, 170));
}

// An auspicious cloud: three round puffs on a flat base, each with a curl inside.
void DrawCloud(QPainter& p, const QPointF& at, qreal scale) {
    // Cloud coordinates are centred on the origin in unscaled units; the painter's translate and
    // scale place and size the cloud.
    const std::array<QPointF, 3> puffs{QPointF(-14, 2), QPointF(0, -4), QPointF(14, 2)};
    const std::array<qreal, 3> radii{9, 12, 9};
    QPainterPath cloud;
    cloud.addRoundedRect(QRectF(-26, 2, 52, 9), 4.5, 4.5);
    for (size_t i = 0; i < puffs.size(); ++i)
        cloud.addEllipse(puffs[i], radii[i], radii[i]);
    // The base bar and the three circles overlap. simplified merges them into one outline, so the
    // stroke does not trace the inner overlaps.
    cloud = cloud.simplified();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(at);
    p.scale(scale, scale);
    // A low-alpha pen and brush keep the cloud faint behind the title.
    p.setPen(QPen(QColor(230, 176, 60, 90), 1.2));
    p.setBrush(QColor(120, 70, 25, 45));
    p.drawPath(cloud);
    p.setBrush(Qt::NoBrush);
    for (size_t i = 0; i < puffs.size(); ++i) {
        QPainterPath curl;
        const qreal r = radii[i] * 0.55;
        curl.moveTo(puffs[i] + QPointF(r, 0));
        // Each curl is a three-quarter arc of 0.55 × the puff radius followed by a half circle of
        // half that size. arcTo joins each arc to the current point with a straight segment.
        curl.arcTo(QRectF(puffs[i] - QPointF(r, r), QSizeF(2 * r, 2 * r)), 0, 270);
        curl.arcTo(QRectF(puffs[i] - QPointF(r / 2, r), QSizeF(r, r)), 270, 180);
        p.drawPath(curl);
    }
    p.restore();
}

void DrawHeader(QImage& canvas) {
    {
        // The painter is scoped so it ends before DrawEmbers and DrawGoldText open their own
        // painters on the canvas.
        QPainter p(&canvas);
        QLinearGradient glow(0, layout::kBody.top(), 0, layout::kHeaderBottom);
        glow.setColorAt(0, QColor(120, 60, 20, 60));
        glow.setColorAt(1, QColor(0, 0, 0, 0));
        // A warm glow from the body top down to the header rule, inset 10 px from each side.
        p.fillRect(QRect(layout::kBody.left() + 10, layout::kBody.top() + 2,
                         layout::kBody.width() - 20, layout::kHeaderBottom - layout::kBody.top()),
                   glow);
        DrawRule(p, layout::kBody.left() + 16, layout::kBody.right() - 16, layout::kHeaderBottom);
        // The clouds go down before the embers and the title, so both lie over them.
        DrawCloud(p, QPointF(404, 34), 1.1);
        DrawCloud(p, QPointF(40, 78), 0.6);
    }
    DrawEmbers(canvas);
    GoldTextStyle title;
    title.outline_width = 2.5;
    title.glow = QColor(255, 120, 20, 230);
    // Glow radius 14 blurs with three passes of radius 7.
    title.glow_radius = 14;
    DrawGoldText(canvas, QStringLiteral("热血传奇"), SerifFont(54), layout::kTitle, title);
    GoldTextStyle motto;
    motto.outline_width = 1;
    motto.top = QColor(230, 200, 150);
    motto.middle = QColor(200, 160, 100);
    motto.bottom = QColor(150, 110, 60);
    // kTitle.right() is 303 because QRect counts it inclusively. The motto box therefore starts at
    // x 333, 58 down, and is 140 × 20.
    DrawGoldText(canvas, QStringLiteral("经典重现 · 万人同服"), SerifFont(12, QFont::Bold),
                 QRectF(layout::kTitle.right() + 30, 58, 140, 20), motto);
}

void DrawPanel(QImage& canvas, const layout::Panel& panel) {
    const QRectF frame = panel.frame;
    // The shadow sits 2 px below, blurred by 8, and is drawn before this function opens its
    // painter.
    DrawSoftShape(canvas, Rounded(frame, 5), QColor(0, 0, 0, 200), 8, 0, 2);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, QColor(22, 15, 10, 235));
    fill.setColorAt(1, QColor(12, 8, 6, 245));
    p.setPen(QPen(kBronze, 1));
    p.setBrush(fill);
    // Half-pixel insets put the 1 px pen on pixel centres, so the bronze border stays one crisp
    // pixel inside the frame.
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setPen(QPen(QColor(255, 220, 150, 28), 1));
    p.setBrush(Qt::NoBrush);
    // A faint warm line just inside the bronze border.
    p.drawRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    if (!panel.heading.isEmpty()) {
        // The band is 26 px tall inside the 2 px border, and the rule marks its bottom.
        const QRectF band(frame.left() + 2, frame.top() + 2, frame.width() - 4, layout::kPanelBand);
        QLinearGradient shade(band.topLeft(), band.bottomLeft());
        shade.setColorAt(0, QColor(92, 58, 24, 220));
        shade.setColorAt(1, QColor(40, 24, 10, 220));
        p.fillRect(band, shade);
        DrawRule(p, band.left(), band.right(), band.bottom());
    }
    DrawCornerOrnaments(p, frame.adjusted(3, 3, -3, -3), 12);
    // The painter must end before DrawGoldText draws on the canvas. The heading is centred in a
    // band as wide as the whole frame.
    p.end();
    if (!panel.heading.isEmpty()) {
        GoldTextStyle style;
        style.outline_width = 1;
        DrawGoldText(canvas, panel.heading, SerifFont(15, QFont::Bold),
                     QRectF(frame.left(), frame.top() + 2, frame.width(), layout::kPanelBand),
                     style);
    }
}

// A sunken slot: a dark well with a bronze edge one pixel outside the control.
void DrawSlot(QPainter& p, const QRect& slot) {
    // The bronze edge runs 1.5 px outside the slot on every side. The dark well, drawn first one
    // pixel further out, fills the slot and the gap up to the edge, and its black outline lies
    // just outside the bronze.
    const QRectF edge = QRectF(slot).adjusted(-1.5, -1.5, 1.5, 1.5);
    p.setPen(QPen(QColor(0, 0, 0, 220), 1));
    p.setBrush(QColor(6, 4, 3, 250));
    p.drawRect(edge.adjusted(-1, -1, 1, 1));
    p.setPen(QPen(QColor(150, 104, 48), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(edge);
}

}  // namespace

QImage DrawBackground() {
    QImage canvas = Transparent(layout::kWidth, layout::kHeight);
    // The body path is built once and reused for the shadow and the mask.
    const QPainterPath body = Rounded(layout::kBody, layout::kBodyRadius);
    // The shadow goes first, blurred by 6 and shifted 2 px down. Once the opaque body covers it,
    // only the fringe outside the body remains.
    DrawSoftShape(canvas, body, QColor(0, 0, 0, 220), 6, 0, 2);
    {
        // A scoped painter, because DrawHeader and DrawPanel open their own on the canvas.
        QPainter p(&canvas);
        p.drawImage(0, 0, BodyLayer(body));
    }
    // Call order sets the stacking: header, then panels, then slots, and the rim over everything.
    DrawHeader(canvas);
    for (const auto& panel : layout::kPanels)
        DrawPanel(canvas, panel);
    // One painter serves all slots and the rim. It opens after the last call that paints the
    // canvas itself.
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRect& slot : layout::kSlots)
        DrawSlot(p, slot);
    // The body's rim: bronze outside, a thin gold line within.
    QLinearGradient rim(0, layout::kBody.top(), 0, layout::kBody.bottom());
    rim.setColorAt(0, kGold);
    rim.setColorAt(0.5, kBronze);
    rim.setColorAt(1, kGoldDeep);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rim), 2));
    // A 2 px pen centred 1 px inside the body covers its outermost two pixels. The radius shrinks
    // by the inset to stay concentric.
    p.drawPath(Rounded(QRectF(layout::kBody).adjusted(1, 1, -1, -1), layout::kBodyRadius - 1));
    p.setPen(QPen(QColor(255, 220, 150, 40), 1));
    p.drawPath(
        Rounded(QRectF(layout::kBody).adjusted(4.5, 4.5, -4.5, -4.5), layout::kBodyRadius - 4));
    return canvas;
}

}  // namespace skin_art
