#pragma once
// What the launcher reads from a skin: the classes it creates, the properties each of them
// takes, and the values of their enumerations. The window's skin binding and the operator's skin
// check both go by this table.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace launcher::skin {

enum class PropertyKind {
    Integer,
    Boolean,
    Text,
    Colour,     // a colour number or one of ColourNames()
    Picture,    // image file bytes or picture data
    FontStyle,  // a set of FontStyleNames()
    Cursor,     // one of CursorNames()
    Choice,     // one of the property's own values
    Collection,
    Any,        // taken without effect
};

struct PropertySpec {
    std::string_view name;
    PropertyKind kind;
    std::span<const std::string_view> choices = {};  // PropertyKind::Choice
};

struct ClassSpec {
    std::string_view name;
    std::span<const PropertySpec> own;  // in front of the properties every control takes
    int width = 0;                      // size when the skin gives none
    int height = 0;
};

// The classes a skin may name, matched exactly.
std::span<const ClassSpec> SkinClasses();
const ClassSpec* FindSkinClass(std::string_view name);
// The class's own property, then those of every control; "Picture.Data" finds "Picture". Event
// properties (On...) are not in the table: the window offers no handler a skin could name.
const PropertySpec* FindControlProperty(const ClassSpec& spec, std::string_view name);
// The properties every control takes.
std::span<const PropertySpec> CommonProperties();
// The properties of the launcher window itself (the skin's root object).
const PropertySpec* FindWindowProperty(std::string_view name);
// The window's own properties, in front of those every control takes.
std::span<const PropertySpec> WindowProperties();
// The window's size before the skin sets it.
inline constexpr int kWindowWidth = 867;
inline constexpr int kWindowHeight = 461;

struct NamedColour {
    std::string_view name;
    std::int64_t number;  // $00BBGGRR, or $FF000000 + a system colour index
};
std::span<const NamedColour> ColourNames();
std::optional<std::int64_t> ColourNumber(std::string_view name);
std::span<const std::string_view> CursorNames();
std::span<const std::string_view> FontStyleNames();

}  // namespace launcher::skin
