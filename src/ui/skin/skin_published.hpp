#pragma once
// How the skin reader sets a control's published properties by name. Every skinned control
// implements SetPublished for its own properties and passes the rest to SetCommonProperty;
// a property that is unknown or cannot take its value answers false and is skipped.

#include <QWidget>
#include <cstdint>
#include <string_view>

#include "core/skin/component.hpp"
#include "ui/skin/skin_value.hpp"

namespace launcher::ui {

class SkinPublished {
  public:
    SkinPublished();
    virtual ~SkinPublished() = default;
    virtual bool SetPublished(std::string_view name, const skin::Value& value,
                              const SkinContext& context) = 0;

    // Rises with every control made. The stacking order cannot tell it: a skin may restack.
    std::uint64_t CreationOrder() const { return creation_order_; }

  private:
    std::uint64_t creation_order_;
};

// The control of exactly class Control inside `form` that was made last, or null. Where the
// launcher works with one control of a class, a later one replaces an earlier one.
template <class Control>
Control* LastCreated(const QWidget& form) {
    Control* last = nullptr;
    for (Control* control : form.findChildren<Control*>()) {
        if (control->metaObject() == &Control::staticMetaObject &&
            (!last || control->CreationOrder() > last->CreationOrder()))
            last = control;
    }
    return last;
}

// Left, Top, Width, Height, Visible, Enabled, Hint, Tag, Cursor, Color and Font.* (Name,
// Height, Size, Color, Style), plus properties accepted without effect here (TabOrder, ...).
bool SetCommonProperty(QWidget& widget, std::string_view name, const skin::Value& value,
                       const SkinContext& context);
// The font properties alone, for windows and controls that paint their own text.
bool SetFontProperty(QWidget& widget, std::string_view name, const skin::Value& value,
                     const SkinContext& context);

// The control's hint; it shows as a tooltip only once the skin sets `ShowHint` true.
void SetSkinHint(QWidget& widget, const QString& hint);
QString SkinHint(const QWidget& widget);

// Skin-visible tag of a control (the backdrop draws images tagged kBackdropImageTag).
int SkinTag(const QWidget& widget);
void SetSkinTag(QWidget& widget, int tag);

}  // namespace launcher::ui
