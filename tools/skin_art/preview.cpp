// A rough composition of a skin's text form on a plain desktop: pictures where the form puts
// them, and stand-ins with the form's colours for the controls that paint themselves. Buttons
// show the state a player sees once the gate is connected: change-password and get-back-password
// stay disabled. It reads only the simple `Prop = value` lines a hand-written form uses; the
// launcher's own reader is the real thing.

#include <QFile>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <cstdio>

#include "art.hpp"
#include "pictures.hpp"

namespace skin_art {
namespace {

// One object from the form: its name (possibly empty), its class, and its properties keyed by the
// full dotted name as written, such as Font.Color or Picture.Data.
struct Control {
    QString name;
    QString class_name;
    QHash<QString, QString> properties;

    // A missing or non-numeric property reads as 0, so a control without Left, Top, Width or
    // Height gets a box at 0 with zero size.
    int Int(const QString& name) const { return properties.value(name).toInt(); }
    QRect Box() const { return {Int("Left"), Int("Top"), Int("Width"), Int("Height")}; }
};

// Strips one pair of enclosing single quotes and collapses doubled quotes, so 'it''s' becomes
// it's; a lone ' or an unquoted value comes back unchanged.
QString Unquote(const QString& value) {
    if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))
        return value.mid(1, value.size() - 2).replace("''", "'");
    return value;
}

// The root's properties first, then every object inside it, in the order of the form.
bool ReadForm(const QString& path, std::vector<Control>& controls) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "skin_art: cannot read %s\n", qPrintable(path));
        return false;
    }
    // The object name may be empty but the class is required; "object Panel1: TuPanel" captures
    // Panel1 and TuPanel.
    static const QRegularExpression object_line(R"(^\s*object\s+(\w*)\s*:\s*(\w+))");
    // The lazy value capture with the trailing \s* drops trailing blanks, so "Left = 12  " stores
    // 12.
    static const QRegularExpression property_line(R"(^\s*([\w.]+)\s*=\s*(.*?)\s*$)");
    // Indices of the objects not yet closed by "end"; indices rather than pointers, because
    // push_back can reallocate the vector.
    std::vector<size_t> open;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (const auto m = object_line.match(line); m.hasMatch()) {
            controls.push_back({m.captured(1), m.captured(2), {}});
            open.push_back(controls.size() - 1);
        } else if (line.trimmed() == "end" && !open.empty()) {
            open.pop_back();
        } else if (const auto p = property_line.match(line); p.hasMatch() && !open.empty()) {
            // Property lines outside any object are dropped; a repeated key keeps the last value.
            controls[open.back()].properties.insert(p.captured(1), Unquote(p.captured(2)));
        }
    }
    // A readable file with no object counts as failure, which is what lets ComposePreview index
    // controls[0].
    return !controls.empty();
}

// Known colour names map straight through; anything else is read as a $-prefixed hex or decimal
// number, and anything unparsable, including an empty value, gives the fallback.
QColor ColorOf(const QString& value, const QColor& fallback) {
    static const QHash<QString, QColor> names{{"clBlack", Qt::black},
                                              {"clWhite", Qt::white},
                                              {"clRed", Qt::red},
                                              {"clLime", Qt::green},
                                              {"clYellow", Qt::yellow},
                                              {"clBtnFace", QColor(240, 240, 240)},
                                              {"clMaroon", QColor(128, 0, 0)},
                                              {"clGray", QColor(128, 128, 128)},
                                              {"clSilver", QColor(192, 192, 192)},
                                              {"clNavy", QColor(0, 0, 128)}};
    if (names.contains(value))
        return names.value(value);
    bool ok = false;
    const uint bgr = value.startsWith('$') ? value.mid(1).toUInt(&ok, 16) : value.toUInt(&ok);
    // The number is stored blue-green-red from the low byte up: $00FF8000 gives red 0x00, green
    // 0x80, blue 0xFF.
    return ok ? QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff) : fallback;
}

// Desktop around the window, so its soft edges and shadow show.
constexpr int kMargin = 28;

// Everything after the first colon names a file under the assets directory; with no colon, indexOf
// returns -1 and the whole reference is used.
QImage Picture(const QString& assets, const QString& reference) {
    const qsizetype colon = reference.indexOf(':');
    return QImage(assets + "/" + reference.mid(colon + 1));
}

void WriteText(QPainter& p, const QRect& box, const QString& text, const QColor& color,
               int pixel_size, int flags = Qt::AlignVCenter | Qt::AlignLeft) {
    p.setFont(SansFont(pixel_size));
    p.setPen(color);
    p.drawText(box, flags, text);
}

// What the self-painting controls show once the launcher runs.
void DrawStandIn(QPainter& p, const Control& c) {
    const QRect box = c.Box();
    const QColor text = ColorOf(c.properties.value("Font.Color"), Qt::white);
    // The absolute value is taken because a form may store a negative height; 0 or a missing
    // height falls back to 12 pixels.
    const int size = qAbs(c.Int("Font.Height")) ? qAbs(c.Int("Font.Height")) : 12;
    if (c.class_name == "TuLable") {
        WriteText(p, box, c.properties.value("Caption"), text, size);
    } else if (c.class_name == "TuInfLable") {
        p.fillRect(box, Qt::black);
        WriteText(p, box.adjusted(4, 0, 0, 0), QStringLiteral("服务器状态良好"), Qt::green, size);
    } else if (c.class_name.endsWith("ProgressBar")) {
        p.fillRect(box, ColorOf(c.properties.value("BackgroundColor"), Qt::black));
        // The bar is always shown 60% full: a 200-pixel-wide bar fills 120.
        const QRect done(box.left(), box.top(), box.width() * 3 / 5, box.height());
        p.fillRect(done, ColorOf(c.properties.value("Color"), Qt::green));
        p.setPen(ColorOf(c.properties.value("BorderColor"), Qt::gray));
        // Shrinking by one pixel keeps the one-pixel outline inside the box.
        p.drawRect(box.adjusted(0, 0, -1, -1));
    } else if (c.class_name == "TuTreeView") {
        p.fillRect(box, ColorOf(c.properties.value("Color"), Qt::black));
        const QStringList rows{"电信专区", "   龙城争霸(良好)", "   比奇风云(繁忙)", "网通专区",
                               "   盟重传说(维护)"};
        for (int i = 0; i < rows.size(); ++i) {
            // Rows 0 and 3 are yellow, row 4 red, rows 1 and 2 green.
            const QColor color = i % 3 == 0 ? Qt::yellow : (i == 4 ? Qt::red : Qt::green);
            WriteText(p, QRect(box.left() + 6, box.top() + 4 + i * 20, box.width() - 8, 20),
                      rows[i], color, size);
        }
    } else if (c.class_name == "TuWebBrowser") {
        p.fillRect(box, QColor(16, 11, 8));
        WriteText(p, box.adjusted(10, 8, -8, 0), QStringLiteral("【公告】新区开放"),
                  QColor(255, 210, 120), 15, Qt::AlignTop | Qt::AlignLeft);
    } else if (!box.isEmpty()) {
        p.fillRect(box, ColorOf(c.properties.value("Color"), Qt::white));
        p.setPen(QColor(127, 157, 185));
        p.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

// The control's picture, or its stand-in, and the resolution box's arrow.
void DrawControl(QPainter& p, const Control& c, const QString& assets_dir) {
    const bool disabled =
        c.class_name == "TuChangePassButton" || c.class_name == "TuGetBackPassButton";
    // Picture.Data wins over Picture; the two disabled button classes switch to PictureDisabled
    // only when the form gives one.
    QString picture = c.properties.value("Picture.Data", c.properties.value("Picture"));
    if (disabled)
        picture = c.properties.value("PictureDisabled", picture);
    if (!picture.isEmpty()) {
        const QImage image = Picture(assets_dir, picture);
        // Button pictures are drawn over the background they cover: they must fit exactly.
        if (!c.properties.contains("Picture.Data") && image.size() != c.Box().size())
            std::fprintf(stderr, "skin_art: %s is %dx%d, its picture %dx%d\n", qPrintable(c.name),
                         c.Box().width(), c.Box().height(), image.width(), image.height());
        // The image is drawn at its own size from the box's top-left, not scaled, so a size
        // mismatch only produces a warning.
        p.drawImage(c.Box().topLeft(), image);
    } else {
        DrawStandIn(p, c);
    }
    const QString arrow = c.properties.value("ButtonPicture.Data");
    if (!arrow.isEmpty()) {
        const QRect box = c.Box();
        // The arrow occupies the 17 pixels just left of box.right(): for Left 100 and Width 120,
        // right() is 219 and the strip covers x 202 to 218, one pixel in from top and bottom.
        p.drawImage(QRect(box.right() - 17, box.top() + 1, 17, box.height() - 2),
                    Picture(assets_dir, arrow));
    }
}

}  // namespace

// The first object, the root, only sizes the canvas; every later object is drawn in form order, so
// later controls paint over earlier ones.
bool ComposePreview(const QString& form_path, const QString& assets_dir, const QString& out_path) {
    std::vector<Control> controls;
    if (!ReadForm(form_path, controls))
        return false;
    // The margin is added on both sides: a root of 800 by 600 gives an 856 by 656 canvas.
    QImage canvas(controls[0].Int("Width") + 2 * kMargin, controls[0].Int("Height") + 2 * kMargin,
                  QImage::Format_RGB32);
    QPainter p(&canvas);
    QLinearGradient desktop(0, 0, 0, canvas.height());
    desktop.setColorAt(0, QColor(74, 96, 122));
    desktop.setColorAt(1, QColor(44, 58, 78));
    p.fillRect(canvas.rect(), desktop);
    // Control coordinates are used as given, shifted by the margin so the window sits inside the
    // desktop.
    p.translate(kMargin, kMargin);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 1; i < controls.size(); ++i)
        DrawControl(p, controls[i], assets_dir);
    // Painting is ended before the save so the image is no longer held by an active painter.
    p.end();
    if (!canvas.save(out_path, "PNG")) {
        std::fprintf(stderr, "skin_art: cannot write %s\n", qPrintable(out_path));
        return false;
    }
    return true;
}

}  // namespace skin_art
