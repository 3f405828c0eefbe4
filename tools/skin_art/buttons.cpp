// Image button pictures in four states (normal, hot with a warm glow, pressed, disabled), the
// resolution box's arrow and the red seal beside the title.

#include <QLinearGradient>
#include <QPainter>

#include "art.hpp"
#include "pictures.hpp"

namespace skin_art {
namespace {

using namespace palette;

// Kind picks the face colours and corner radius, and whether a glyph or a caption is drawn. Close
// and Minimize are the small round buttons.
enum class Kind { Lacquer, Bronze, Link, Close, Minimize };
// Each state becomes its own picture file.
enum class State { Normal, Hot, Down, Disabled };

// name becomes the file-name stem. starts_disabled decides whether a disabled picture is also
// produced.
struct ButtonSpec {
    const char* name;
    QString text;
    // The background is copied from this rectangle, so each picture has exactly its size.
    QRect place;  // in the window
    Kind kind;
    bool starts_disabled;
};

// The places match the controls in demo/skin/demo_skin.txt.
const std::vector<ButtonSpec>& Specs() {
    // Built once on the first call and kept for the rest of the program.
    static const std::vector<ButtonSpec> specs{
        {"start", QStringLiteral("开始游戏"), {656, 234, 204, 64}, Kind::Lacquer, true},
        {"register", QStringLiteral("注册账号"), {656, 306, 100, 34}, Kind::Bronze, true},
        {"changepw", QStringLiteral("修改密码"), {760, 306, 100, 34}, Kind::Bronze, true},
        {"getbackpw", QStringLiteral("找回密码"), {656, 346, 100, 34}, Kind::Bronze, true},
        {"repair", QStringLiteral("修复客户端"), {760, 346, 100, 34}, Kind::Bronze, false},
        {"config", QStringLiteral("游戏设置"), {656, 386, 204, 34}, Kind::Bronze, false},
        {"home", QStringLiteral("官方网站"), {488, 40, 100, 36}, Kind::Link, false},
        {"pay", QStringLiteral("充值中心"), {594, 40, 100, 36}, Kind::Link, false},
        {"contact", QStringLiteral("联系客服"), {700, 40, 100, 36}, Kind::Link, false},
        {"minimize", QString(), {816, 26, 26, 26}, Kind::Minimize, false},
        {"close", QString(), {846, 26, 26, 26}, Kind::Close, false},
    };
    return specs;
}

// The gradient ends and border colour of a button face.
struct Face {
    QColor top;
    QColor bottom;
    QColor border;
};

// Disabled takes precedence over kind. Lacquer and Link have faces of their own, while Close has
// its own only when hot or pressed and otherwise falls through, like Minimize and Bronze, to the
// bronze faces at the end. Pressed faces are darker at the top than at the bottom, the reverse of
// the other states, so a pressed button reads as sunken.
Face FaceOf(Kind kind, State state) {
    if (state == State::Disabled)
        return {QColor(74, 68, 62), QColor(38, 34, 31), QColor(96, 90, 84)};
    const bool hot = state == State::Hot;
    const bool down = state == State::Down;
    switch (kind) {
        case Kind::Lacquer:
            if (down)
                return {QColor(78, 10, 5), QColor(138, 26, 12), kGoldDeep};
            return hot ? Face{QColor(222, 66, 30), QColor(118, 18, 8), kGoldLight}
                       : Face{QColor(180, 42, 22), kLacquerDark, kGold};
        case Kind::Link:
            if (down)
                return {QColor(14, 9, 6, 230), QColor(44, 28, 12, 230), kBronze};
            return hot ? Face{QColor(84, 52, 20, 235), QColor(30, 18, 10, 235), kGold}
                       : Face{QColor(34, 23, 14, 215), QColor(14, 9, 6, 215), kBronze};
        case Kind::Close:
            if (hot || down)
                return {QColor(down ? 110 : 200, 30, 20), QColor(down ? 160 : 100, 14, 8),
                        kGoldLight};
            break;
        default:
            break;
    }
    if (down)
        return {QColor(46, 27, 10), QColor(90, 58, 24), kGoldDeep};
    return hot ? Face{QColor(168, 114, 56), QColor(85, 51, 18), kGoldLight}
               : Face{QColor(128, 85, 42), kBronzeDark, kGold};
}

void DrawGlyph(QImage& image, Kind kind, State state, const QRectF& box) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = state == State::Disabled ? QColor(150, 140, 130) : kGoldLight;
    // Pressed glyphs move 1 px down, as captions do.
    const QPointF c = box.center() + QPointF(0, state == State::Down ? 1 : 0);
    // The arms are 20 % of the body width: a 22 px body gives 4.4 px, so the cross spans 8.8 px.
    const qreal arm = box.width() * 0.2;
    p.setPen(QPen(kInk, 4.2, Qt::SolidLine, Qt::RoundCap));
    // Both passes draw the same lines. The first is a 4.2 px dark stroke; after the pen switch at
    // the loop's end, the second is a 2 px light stroke on top, leaving a dark outline around it.
    for (int pass = 0; pass < 2; ++pass) {
        if (kind == Kind::Close) {
            p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
            p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
        } else {
            p.drawLine(c + QPointF(-arm, 0), c + QPointF(arm, 0));
        }
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    }
}

void DrawCaption(QImage& image, const ButtonSpec& spec, State state, const QRectF& body) {
    GoldTextStyle style;
    style.dy = state == State::Down ? 1 : 0;
    // The large lacquer caption (size 28) gets a thicker outline than the 15 px captions.
    style.outline_width = spec.kind == Kind::Lacquer ? 2 : 1.2;
    if (state == State::Disabled) {
        style.top = QColor(190, 182, 172);
        style.middle = QColor(150, 142, 134);
        style.bottom = QColor(110, 104, 98);
    } else if (state == State::Hot) {
        style.top = QColor(255, 252, 230);
        style.middle = QColor(255, 214, 110);
        style.glow = QColor(255, 170, 60, 200);
        // Glow radius 4 blurs with a pass radius of 2.
        style.glow_radius = 4;
    }
    const int size = spec.kind == Kind::Lacquer ? 28 : 15;
    DrawGoldText(image, spec.text, SerifFont(size, QFont::Bold), body, style);
}

// The button is drawn over the background it covers, so the picture is opaque: the launcher
// window is cut out by a colour key, and soft edges over that key colour would show a pale fringe.
QImage DrawButton(const ButtonSpec& spec, State state, const QImage& background) {
    // Each state is painted over the same copy of the background, so the pixels around the face
    // match the window behind it.
    QImage image = background.copy(spec.place);
    const bool small = spec.kind == Kind::Close || spec.kind == Kind::Minimize;
    // The margins leave room around the face for the hot glow. Any glow beyond the picture's edge
    // is cut off.
    const qreal margin = small ? 2 : 3;
    const QRectF body = QRectF(image.rect()).adjusted(margin, margin, -margin, -margin);
    // Small buttons use half the body width as the radius, which makes a circle: 26 px with margin
    // 2 gives a 22 px body and radius 11.
    const qreal radius = small ? body.width() / 2 : (spec.kind == Kind::Lacquer ? 8 : 5);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    if (state == State::Hot)
        DrawSoftShape(image, shape, QColor(255, 140, 40, 190), small ? 3 : 5);
    const Face face = FaceOf(spec.kind, state);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(body.topLeft(), body.bottomLeft());
        fill.setColorAt(0, face.top);
        fill.setColorAt(1, face.bottom);
        p.fillPath(shape, fill);
        // A soft sheen over the upper half; a pressed button has none.
        if (state != State::Down && state != State::Disabled) {
            QPainterPath sheen;
            // The sheen covers the upper half, less 1.5 px insets. Link buttons get a much fainter
            // one (alpha 14 against 34).
            sheen.addRoundedRect(body.adjusted(1.5, 1.5, -1.5, -body.height() / 2), radius - 1,
                                 radius - 1);
            p.fillPath(sheen, QColor(255, 240, 200, spec.kind == Kind::Link ? 14 : 34));
        }
        p.setPen(QPen(face.border, 1.2));
        p.drawPath(shape);
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.drawRoundedRect(body.adjusted(1.6, 1.6, -1.6, -1.6), radius - 1.5, radius - 1.5);
    }
    // The painter above has already ended, because DrawGlyph and DrawCaption open their own
    // painters on the image.
    if (small)
        DrawGlyph(image, spec.kind, state, body);
    else
        DrawCaption(image, spec, state, body);
    return image;
}

// The resolution box's drop-down arrow: a bronze strip with a gold triangle.
QImage DrawResolutionArrow() {
    QImage image = Transparent(17, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 20);
    fill.setColorAt(0, QColor(120, 80, 38));
    fill.setColorAt(1, kBronzeDark);
    p.fillRect(image.rect(), fill);
    p.setPen(QPen(QColor(255, 230, 170, 60), 1));
    // Half-pixel coordinates put the 1 px highlight on the top row of pixels.
    p.drawLine(QPointF(0.5, 0.5), QPointF(16.5, 0.5));
    QPainterPath arrow;
    arrow.moveTo(4, 8);
    arrow.lineTo(13, 8);
    arrow.lineTo(8.5, 13.5);
    arrow.closeSubpath();
    // A dark copy 1 px lower, then the gold triangle over it, forms a drop shadow.
    p.fillPath(arrow.translated(0, 1), kInk);
    p.fillPath(arrow, kGoldLight);
    return image;
}

// A red seal reading "热血传奇" in two columns, right to left as seals are read.
QImage DrawSeal() {
    QImage image = Transparent(40, 40);
    QPainterPath square;
    square.addRoundedRect(QRectF(3, 3, 34, 34), 4, 4);
    // The shadow goes first, 1 px lower with blur 3, so the seal face covers all of it but its
    // fringe.
    DrawSoftShape(image, square, QColor(0, 0, 0, 160), 3, 0, 1);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(square, QColor(176, 30, 22));
    p.setPen(QPen(QColor(250, 226, 200), 1.2));
    p.drawRoundedRect(QRectF(6, 6, 28, 28), 2, 2);
    const QFont font = SerifFont(13, QFont::Black);
    const QString text = QStringLiteral("热血传奇");
    for (int i = 0; i < 4; ++i) {
        // Characters 0 and 1 fill the right column (x 20) from top to bottom, and 2 and 3 the left
        // column (x 7). Each is centred in a 13 × 13 cell.
        const QRectF cell(i < 2 ? 20 : 7, i % 2 == 0 ? 7 : 20, 13, 13);
        p.fillPath(TextPath(text.mid(i, 1), font, cell), QColor(250, 226, 200));
    }
    return image;
}

}  // namespace

std::vector<NamedPicture> DrawButtons(const QImage& background) {
    std::vector<NamedPicture> pictures;
    // Each spec yields normal, hot and pressed pictures, plus a disabled one when starts_disabled
    // is set. The 11 specs, 4 of them starting disabled, give 37, and the arrow and seal bring the
    // list to 39.
    for (const ButtonSpec& spec : Specs()) {
        // The names are plain ASCII, so the Latin-1 conversion keeps them unchanged.
        const QString name = QString::fromLatin1(spec.name);
        pictures.push_back({name + ".png", DrawButton(spec, State::Normal, background)});
        pictures.push_back({name + "_hot.png", DrawButton(spec, State::Hot, background)});
        pictures.push_back({name + "_down.png", DrawButton(spec, State::Down, background)});
        if (spec.starts_disabled)
            pictures.push_back(
                {name + "_disabled.png", DrawButton(spec, State::Disabled, background)});
    }
    pictures.push_back({"resolution_button.png", DrawResolutionArrow()});
    pictures.push_back({"seal.png", DrawSeal()});
    return pictures;
}

}  // namespace skin_art
