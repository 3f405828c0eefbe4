#pragma once
// How the skin reader sets a control's published properties by name. Every skinned control
// implements SetPublished for its own properties and passes the rest to SetCommonProperty;
// a property that is unknown or cannot take its value answers false and is skipped.

#include <QWidget>
#include <string_view>

#include "core/skin/component.hpp"
#include "ui/skin/skin_value.hpp"

namespace launcher::ui {

class SkinPublished {
  public:
    virtual ~SkinPublished() = default;
    virtual bool SetPublished(std::string_view name, const skin::Value& value,
                              const SkinContext& context) = 0;
};

// Left, Top, Width, Height, Visible, Enabled, Hint, Tag, Cursor, Color and Font.* (Name,
// Height, Size, Color, Style), plus properties accepted without effect here (TabOrder, ...).
bool SetCommonProperty(QWidget& widget, std::string_view name, const skin::Value& value,
                       const SkinContext& context);
// The font properties alone, for windows and controls that paint their own text.
bool SetFontProperty(QWidget& widget, std::string_view name, const skin::Value& value,
                     const SkinContext& context);

// Slim dark scroll bars for the panels a skin places on its dark backgrounds.
inline constexpr const char* kDarkScrollBars =
    "QScrollBar:vertical { background: #1a140e; width: 10px; margin: 0; }"
    "QScrollBar::handle:vertical { background: #6b4a22; min-height: 24px; border-radius: 4px; }"
    "QScrollBar:horizontal { background: #1a140e; height: 10px; margin: 0; }"
    "QScrollBar::handle:horizontal { background: #6b4a22; min-width: 24px; border-radius: 4px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: none; }";

// The control's hint; it shows as a tooltip only once the skin sets `ShowHint` true.
void SetSkinHint(QWidget& widget, const QString& hint);
QString SkinHint(const QWidget& widget);

// Skin-visible tag of a control (the backdrop draws images tagged kBackdropImageTag).
int SkinTag(const QWidget& widget);
void SetSkinTag(QWidget& widget, int tag);

}  // namespace launcher::ui
