/*
 * Holds the fixed tables that describe what a skin may contain. These are the control classes with
 * their own property specs, the properties every control and the window share, and the window's
 * own properties. They also include named colours, cursor and font-style names, and the choice
 * lists some properties take. Lookups scan the tables in order by exact, case-sensitive name and
 * return null or no value when nothing matches. A class or the window is searched before the
 * shared table, so its own entry for a name wins.
 */
#include "core/skin/vocabulary.hpp"

#include <algorithm>
#include <array>

namespace launcher::skin {

namespace {

using K = PropertyKind;

// System colours are this base plus an index: clBtnFace is 0xFF00000F, and index 25 has no name.
constexpr std::int64_t kSystem = 0xFF000000;

// The low byte is red, as clRed 0x0000FF and clBlue 0xFF0000 show. clGray and clDkGray, and also
// clSilver and clLtGray, share a number, so a number does not pick out one name.
constexpr NamedColour kColours[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", kSystem + 0},
    {"clBackground", kSystem + 1},
    {"clActiveCaption", kSystem + 2},
    {"clInactiveCaption", kSystem + 3},
    {"clMenu", kSystem + 4},
    {"clWindow", kSystem + 5},
    {"clWindowFrame", kSystem + 6},
    {"clMenuText", kSystem + 7},
    {"clWindowText", kSystem + 8},
    {"clCaptionText", kSystem + 9},
    {"clActiveBorder", kSystem + 10},
    {"clInactiveBorder", kSystem + 11},
    {"clAppWorkSpace", kSystem + 12},
    {"clHighlight", kSystem + 13},
    {"clHighlightText", kSystem + 14},
    {"clBtnFace", kSystem + 15},
    {"clBtnShadow", kSystem + 16},
    {"clGrayText", kSystem + 17},
    {"clBtnText", kSystem + 18},
    {"clInactiveCaptionText", kSystem + 19},
    {"clBtnHighlight", kSystem + 20},
    {"cl3DDkShadow", kSystem + 21},
    {"cl3DLight", kSystem + 22},
    {"clInfoText", kSystem + 23},
    {"clInfoBk", kSystem + 24},
    {"clHotLight", kSystem + 26},
    {"clGradientActiveCaption", kSystem + 27},
    {"clGradientInactiveCaption", kSystem + 28},
    {"clMenuHighlight", kSystem + 29},
    {"clMenuBar", kSystem + 30},
};

// Names only, returned by CursorNames in this order.
constexpr std::string_view kCursors[] = {
    "crDefault", "crArrow",  "crCross",  "crIBeam",    "crSizeAll", "crSizeNESW",
    "crSizeNS",  "crSizeNWSE", "crSizeWE", "crUpArrow", "crHourGlass", "crNo",
    "crAppStart", "crHelp",  "crHandPoint", "crDrag",  "crHSplit",  "crVSplit"};

constexpr std::string_view kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Choice lists, attached to a Choice spec as the words it takes.
constexpr std::string_view kUrlKinds[] = {"ukCustom", "ukHomePage", "ukPayPage", "ukContactPage"};
constexpr std::string_view kAlignments[] = {"taLeftJustify", "taCenter", "taRightJustify"};
constexpr std::string_view kLayouts[] = {"tlTop", "tlCenter", "tlBottom"};
// The edit's border choices are the first two of the window's.
constexpr std::string_view kEditBorders[] = {"bsNone", "bsSingle"};
constexpr std::string_view kWindowBorders[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                               "bsDialog", "bsToolWindow", "bsSizeToolWin"};

// Every control: geometry, font, colour, cursor, hint; and form properties taken without
// effect, so a form saved by the usual designer is not reported for them.
constexpr PropertySpec kCommon[] = {
    {"Left", K::Integer},
    {"Top", K::Integer},
    {"Width", K::Integer},
    {"Height", K::Integer},
    {"ClientWidth", K::Integer},
    {"ClientHeight", K::Integer},
    {"Tag", K::Integer},
    {"Visible", K::Boolean},
    {"Enabled", K::Boolean},
    {"Hint", K::Text},
    {"Cursor", K::Cursor},
    {"Color", K::Colour},
    {"Font.Name", K::Text},
    {"Font.Height", K::Integer},
    {"Font.Size", K::Integer},
    {"Font.Style", K::FontStyle},
    {"Font.Color", K::Colour},
    {"TabOrder", K::Any},
    {"TabStop", K::Any},
    {"ParentFont", K::Any},
    {"ParentColor", K::Any},
    {"Font.Charset", K::Any},
    {"ShowHint", K::Boolean},
    {"ParentShowHint", K::Any},
    {"DoubleBuffered", K::Any},
    {"ParentDoubleBuffered", K::Any},
    {"Font.Pitch", K::Any},
    {"Font.Quality", K::Any},
    {"PixelsPerInch", K::Any},
};

// Shared by ten of the classes below.
constexpr PropertySpec kImageButton[] = {
    {"Picture", K::Picture},     {"PictureHot", K::Picture}, {"PictureDown", K::Picture},
    {"PictureDisabled", K::Picture}, {"Caption", K::Text},
};
// The image button's properties plus the URL and its kind.
constexpr PropertySpec kUrlButton[] = {
    {"URL", K::Text},           {"URLKind", K::Choice, kUrlKinds}, {"Picture", K::Picture},
    {"PictureHot", K::Picture}, {"PictureDown", K::Picture},       {"PictureDisabled", K::Picture},
    {"Caption", K::Text},
};
// Used by TCheckImageButton and TLoginExchange.
constexpr PropertySpec kCheckButton[] = {
    {"Check", K::Boolean},
    {"Picture", K::Picture},
    {"PictureDisabled", K::Picture},
    {"Caption", K::Text},
};
// Shared by TuLable and TuInfLable; Alignment and Layout take their choice lists.
constexpr PropertySpec kLabel[] = {
    {"Caption", K::Text},
    {"Transparent", K::Boolean},
    {"Alignment", K::Choice, kAlignments},
    {"Layout", K::Choice, kLayouts},
    {"WordWrap", K::Boolean},
};
constexpr PropertySpec kImage[] = {
    {"Picture", K::Picture},     {"Stretch", K::Boolean},     {"Center", K::Boolean},
    {"Proportional", K::Boolean}, {"Transparent", K::Boolean}, {"AutoSize", K::Boolean},
};
constexpr PropertySpec kResolutionCombobox[] = {
    {"Ctl3D", K::Boolean},
    {"ButtonPicture", K::Picture},
};
// Shared by the three edit classes; BorderStyle takes bsNone or bsSingle.
constexpr PropertySpec kEdit[] = {
    {"Text", K::Text},
    {"MaxLength", K::Integer},
    {"BorderStyle", K::Choice, kEditBorders},
};
// Its own Color is found before the shared one; Style and Colors are taken as Any.
constexpr PropertySpec kProgressBar[] = {
    {"BackgroundColor", K::Colour}, {"Color", K::Colour}, {"BorderColor", K::Colour},
    {"Transparent", K::Boolean},    {"Style", K::Any},    {"Colors", K::Any},
};
constexpr PropertySpec kCaption[] = {{"Caption", K::Text}};
constexpr PropertySpec kBrowser[] = {{"OpenUrl", K::Text}};

// Left and Top here are Any and shadow the Integer specs of kCommon, because FindWindowProperty
// searches this table first.
constexpr PropertySpec kWindow[] = {
    {"Left", K::Any},
    {"Top", K::Any},
    {"Position", K::Any},
    {"Caption", K::Text},
    {"Color", K::Colour},
    {"TransparentColorValue", K::Colour},
    {"TransparentColor", K::Boolean},
    {"AlphaBlend", K::Boolean},
    {"AlphaBlendValue", K::Integer},
    {"BorderStyle", K::Choice, kWindowBorders},
    {"EmbeddedFiles", K::Collection},
};

// The window's vocabulary in registration order, then the account controls.
constexpr ClassSpec kClasses[] = {
    {"TuImageButton", kImageButton, 75, 25},
    {"TuURLButton", kUrlButton, 75, 25},
    {"TuStartBtton", kImageButton, 75, 25},
    {"TuMinimizeButton", kImageButton, 75, 25},
    {"TuCloseButton", kImageButton, 75, 25},
    {"TuConfigButton", kImageButton, 75, 25},
    {"TuRegisterButton", kImageButton, 75, 25},
    {"TuChangePassButton", kImageButton, 75, 25},
    {"TuGetBackPassButton", kImageButton, 75, 25},
    {"TuWebBrowser", kBrowser},
    {"TuCurProgressBar", kProgressBar, 150, 17},
    {"TuAllProgressBar", kProgressBar, 150, 17},
    {"TuLable", kLabel},
    {"TuInfLable", kLabel},
    {"TuImage", kImage, 105, 105},
    {"TuTreeView", {}},
    {"TuServerCombobox", {}},
    {"TuResolutionCombobox", kResolutionCombobox},
    {"TuResolutionButton", kImageButton, 75, 25},
    {"TuRepairButton", kImageButton, 75, 25},
    {"TuForm", {}},
    {"TuEdit", kEdit, 121, 21},
    {"TuIDEdit", kEdit, 121, 21},
    {"TuPWEdit", kEdit, 121, 21},
    {"TCheckImageButton", kCheckButton, 150, 35},
    {"TLoginExchange", kCheckButton, 150, 35},
    {"TuPhoneBtn", kCaption},
};

// "Picture.Data" and "ButtonPicture.Data" name the picture itself.
std::string_view PictureName(std::string_view name) {
    constexpr std::string_view kData = ".Data";
    // Strips a trailing ".Data"; a name without it comes back unchanged.
    return name.ends_with(kData) ? name.substr(0, name.size() - kData.size()) : name;
}

// The first spec in table order whose name matches exactly wins. A Picture spec also matches its
// name with ".Data" added, so "PictureHot.Data" finds PictureHot while "Caption.Data" finds
// nothing.
const PropertySpec* FindIn(std::span<const PropertySpec> table, std::string_view name) {
    const auto found = std::find_if(table.begin(), table.end(), [&](const PropertySpec& spec) {
        return spec.name == name ||
               (spec.kind == K::Picture && name.ends_with(".Data") && spec.name == PictureName(name));
    });
    return found == table.end() ? nullptr : &*found;
}

}  // namespace

// The classes in table order, as a view of the static array.
std::span<const ClassSpec> SkinClasses() {
    return kClasses;
}

// Linear, case-sensitive search that gives null for an unknown class. A class with an empty own
// table still finds the shared properties through FindControlProperty.
const ClassSpec* FindSkinClass(std::string_view name) {
    const auto found = std::find_if(std::begin(kClasses), std::end(kClasses),
                                    [&](const ClassSpec& spec) { return spec.name == name; });
    return found == std::end(kClasses) ? nullptr : &*found;
}

// Own properties shadow the shared ones: for a progress bar, "Color" resolves to kProgressBar's
// entry.
const PropertySpec* FindControlProperty(const ClassSpec& spec, std::string_view name) {
    if (const PropertySpec* own = FindIn(spec.own, name))
        return own;
    return FindIn(kCommon, name);
}

// The window's own specs first, then the shared ones.
const PropertySpec* FindWindowProperty(std::string_view name) {
    if (const PropertySpec* own = FindIn(kWindow, name))
        return own;
    return FindIn(kCommon, name);
}

// Only the window's own table; the shared properties come from CommonProperties.
std::span<const PropertySpec> WindowProperties() {
    return kWindow;
}

std::span<const PropertySpec> CommonProperties() {
    return kCommon;
}

std::span<const NamedColour> ColourNames() {
    return kColours;
}

// Exact, case-sensitive name, so an unknown spelling such as "clred" gives no value.
std::optional<std::int64_t> ColourNumber(std::string_view name) {
    for (const NamedColour& colour : kColours) {
        if (colour.name == name)
            return colour.number;
    }
    return std::nullopt;
}

std::span<const std::string_view> CursorNames() {
    return kCursors;
}

std::span<const std::string_view> FontStyleNames() {
    return kFontStyles;
}

}  // namespace launcher::skin
