/*
 * Sets a control's published properties by name. Hint, ShowHint and Tag are kept as dynamic Qt
 * properties on the widget, so later readers such as SkinHint and SkinTag find them there.
 * SetCommonProperty tries, in order, numeric geometry and Tag, the accepted-without-effect names,
 * fonts, visibility, hints, cursor and colour. A false answer means the property stays unapplied.
 * SkinPublished stamps each control with a number from one counter shared by all controls.
 */
#include "ui/skin/skin_published.hpp"

#include <QFont>
#include <QPalette>
#include <cstdlib>

namespace launcher::ui {

namespace {

// Setters and readers must use these same names, or a stored value would read back as empty or
// zero.
constexpr const char* kTagProperty = "Tag";
constexpr const char* kHintProperty = "Hint";
constexpr const char* kShowHintProperty = "ShowHint";

// A hint shows as a tooltip only where the skin switched hints on, as the platform does.
void ApplyHint(QWidget& widget) {
    // Hint and ShowHint can come in either order, so this is run after each. With Hint first, the
    // tooltip stays empty until ShowHint true arrives and then shows the hint.
    widget.setToolTip(widget.property(kShowHintProperty).toBool()
                          ? widget.property(kHintProperty).toString()
                          : QString());
}

// Properties of the form's controls that have no meaning here; accepting them keeps skins
// from reporting them as unfit.
constexpr std::string_view kAccepted[] = {
    "TabOrder",     "TabStop",        "ParentFont",     "ParentColor",
    "Font.Charset", "ParentShowHint", "DoubleBuffered", "ParentDoubleBuffered",
    "Font.Pitch",   "Font.Quality",   "PixelsPerInch"};

// Left and Top move the control and keep its size. Client sizes are treated as the outer size. A
// negative size, for example Width -5, answers false and leaves the geometry untouched. Any other
// name also answers false, so the caller goes on to its other properties.
bool SetGeometryPart(QWidget& widget, std::string_view name, int number) {
    QRect geometry = widget.geometry();
    if (name == "Left") {
        geometry.moveLeft(number);
    } else if (name == "Top") {
        geometry.moveTop(number);
    } else if (name == "Width" || name == "ClientWidth") {
        if (number < 0)
            return false;
        geometry.setWidth(number);
    } else if (name == "Height" || name == "ClientHeight") {
        if (number < 0)
            return false;
        geometry.setHeight(number);
    } else {
        return false;
    }
    widget.setGeometry(geometry);
    return true;
}

// A style replaces all four flags: [fsBold] clears an italic set earlier, an empty set gives a
// plain font, and unknown members are ignored.
bool SetFontStyle(QFont& font, const skin::Value& value) {
    if (value.kind != skin::ValueKind::vaSet)
        return false;
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    for (const std::string& member : value.members) {
        if (member == "fsBold")
            font.setBold(true);
        if (member == "fsItalic")
            font.setItalic(true);
        if (member == "fsUnderline")
            font.setUnderline(true);
        if (member == "fsStrikeOut")
            font.setStrikeOut(true);
    }
    return true;
}

void SetTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colour);
    widget.setPalette(palette);
}

void SetBackColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, colour);
    widget.setPalette(palette);
}

}  // namespace

// The first control made gets 1, so no control has order 0.
SkinPublished::SkinPublished() {
    static std::uint64_t made = 0;  // controls are made on the user-interface thread only
    creation_order_ = ++made;
}

// Works on a copy of the font and sets it back only on success, so a value that cannot be read
// leaves the font as it was.
bool SetFontProperty(QWidget& widget, std::string_view name, const skin::Value& value,
                     const SkinContext& context) {
    QFont font = widget.font();
    if (name == "Font.Name") {
        const std::optional<QString> family = SkinText(value, context);
        if (!family)
            return false;
        // The second family is the fallback for characters the named family lacks.
        font.setFamilies({*family, "Noto Sans CJK SC"});
    } else if (name == "Font.Height") {
        // Negative heights are character heights, positive ones cell heights; both in pixels.
        const std::optional<int> height = SkinInt(value);
        if (!height || *height == 0)
            return false;
        // Taking the absolute value drops the sign, so -12 and 12 both give a 12-pixel font.
        font.setPixelSize(std::abs(*height));
    } else if (name == "Font.Size") {
        const std::optional<int> size = SkinInt(value);
        if (!size || *size == 0)
            return false;
        font.setPointSize(std::abs(*size));
    } else if (name == "Font.Style") {
        if (!SetFontStyle(font, value))
            return false;
    } else if (name == "Font.Color") {
        // Colours go to the palette, not the font, hence the early return. clNone and clDefault
        // are accepted but change nothing.
        const std::optional<QColor> colour = SkinColour(value);
        if (!colour)
            return false;
        if (colour->isValid())
            SetTextColour(widget, *colour);
        return true;
    } else {
        return false;
    }
    widget.setFont(font);
    return true;
}

bool SetCommonProperty(QWidget& widget, std::string_view name, const skin::Value& value,
                       const SkinContext& context) {
    // Numbers are tried first, but a numeric value that fits neither geometry nor Tag falls
    // through. Width -1 therefore reaches the checks below and ends with false.
    if (const std::optional<int> number = SkinInt(value)) {
        if (SetGeometryPart(widget, name, *number))
            return true;
        if (name == "Tag") {
            SetSkinTag(widget, *number);
            return true;
        }
    }
    for (std::string_view accepted : kAccepted) {
        if (name == accepted)
            return true;
    }
    // Checked after the accepted list, so Font.Charset, Font.Pitch and Font.Quality are accepted
    // without reaching SetFontProperty.
    if (name.starts_with("Font."))
        return SetFontProperty(widget, name, value, context);
    if (name == "Visible" || name == "Enabled") {
        const std::optional<bool> on = SkinBool(value);
        if (!on)
            return false;
        if (name == "Visible")
            widget.setVisible(*on);
        if (name == "Enabled")
            widget.setEnabled(*on);
        return true;
    }
    if (name == "Hint") {
        const std::optional<QString> hint = SkinText(value, context);
        if (hint)
            SetSkinHint(widget, *hint);
        return hint.has_value();
    }
    if (name == "ShowHint") {
        const std::optional<bool> on = SkinBool(value);
        if (on) {
            widget.setProperty(kShowHintProperty, *on);
            ApplyHint(widget);
        }
        return on.has_value();
    }
    if (name == "Cursor") {
        const std::optional<Qt::CursorShape> shape = SkinCursor(value);
        if (shape)
            widget.setCursor(*shape);
        return shape.has_value();
    }
    // An invalid colour from clNone or clDefault still counts as accepted, but it leaves the
    // palette unchanged.
    if (name == "Color") {
        const std::optional<QColor> colour = SkinColour(value);
        if (colour && colour->isValid())
            SetBackColour(widget, *colour);
        return colour.has_value();
    }
    return false;
}

void SetSkinHint(QWidget& widget, const QString& hint) {
    widget.setProperty(kHintProperty, hint);
    ApplyHint(widget);
}

QString SkinHint(const QWidget& widget) {
    return widget.property(kHintProperty).toString();
}

// A control that never got a Tag reads as 0, because an unset dynamic property converts to 0.
int SkinTag(const QWidget& widget) {
    return widget.property(kTagProperty).toInt();
}

void SetSkinTag(QWidget& widget, int tag) {
    widget.setProperty(kTagProperty, tag);
}

}  // namespace launcher::ui
