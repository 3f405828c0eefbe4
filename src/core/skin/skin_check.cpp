/*
 * Walks a skin's object tree once and collects findings about what the launcher would skip or
 * mishandle. CheckSkin builds a Checker, which first checks the window's own properties and then
 * descends through Children and Control. Control checks each control's class, name and properties,
 * then passes its rectangle down as the area its children must fit in. Property values go through
 * CheckValue: pictures go to Picture, and asset references within them go to the probe; all other
 * values go to ValueProblem. Classes and names are gathered during the walk, so the check for
 * needed controls can only run after the whole tree is done.
 */
#include "core/skin/skin_check.hpp"

#include <algorithm>
#include <set>

#include "core/common/address.hpp"
#include "core/skin/skin_block.hpp"
#include "core/skin/vocabulary.hpp"
#include "core/text/nearest_name.hpp"

namespace launcher::skin {

namespace {

// A string value that starts with one of these prefixes is an asset reference handed to the probe,
// not inline picture data.
constexpr std::string_view kAssetPrefixes[] = {"@file:", "@picture:"};

// The controls without which a player cannot play: the launcher shows no servers, no progress
// or error text, or cannot start the game.
constexpr std::pair<std::string_view, std::string_view> kNeeded[] = {
    {"TuStartBtton", "start button"},
    {"TuTreeView", "server tree"},
    {"TuInfLable", "status label"},
};

// Returns an empty string when NearestName (called with length_per_edit 4) finds no close name, so
// the message then ends with no hint.
std::string Suggestion(const std::string& name, const std::vector<std::string>& names) {
    const auto nearest = text::NearestName(name, names, {.length_per_edit = 4});
    return nearest ? " (did you mean " + *nearest + "?)" : "";
}

// Event handler properties are skipped by both property checks. The size test needs at least one
// character after "On", so a property named just On is checked like any other.
bool IsEventProperty(const Property& property) {
    return property.name.size() > 2 && property.name.starts_with("On") &&
           property.value.kind == ValueKind::vaIdent;
}

// A binary value counts as a picture when it parses as picture data or its bytes are a recognised
// image format; a value of any other kind never does.
bool HoldsPicture(const Value& value) {
    return value.kind == ValueKind::vaBinary &&
           (ParsePictureData(value.binary) ||
            DetectImageFormat(value.binary) != ImageFormat::Unknown);
}

// Returns the whole string with its prefix, so the probe sees e.g. "@file:logo.png". Only plain
// and UTF-8 string kinds qualify, so long and wide strings are never taken as references.
std::optional<std::string> AssetReference(const Value& value) {
    if (value.kind != ValueKind::vaString && value.kind != ValueKind::vaUTF8String)
        return std::nullopt;
    for (std::string_view prefix : kAssetPrefixes) {
        if (value.text.starts_with(prefix))
            return value.text;
    }
    return std::nullopt;
}

bool IsOneOf(std::string_view word, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), word) != names.end();
}

// Copies the views into owned strings, the form Suggestion takes.
std::vector<std::string> Names(std::span<const std::string_view> names) {
    return {names.begin(), names.end()};
}

// A control's position and size. The bounds check compares it only with the parent's width and
// height, not with the parent's position.
struct Rect {
    std::int64_t left = 0, top = 0, width = 0, height = 0;
};

class Checker {
  public:
    // The probe is held by reference and must outlive the Checker; CheckSkin keeps it alive for
    // its single Run call.
    explicit Checker(const AssetProbe& probe) : probe_(probe) {}

    // Meant for one call per Checker: it moves findings_ out at the end.
    std::vector<SkinFinding> Run(const Object& root, const ObjectPositions* positions) {
        // Messages name the window by its object name, or by a fixed phrase when the root is
        // unnamed.
        const std::string window = root.name.empty() ? "the window" : root.name;
        for (std::size_t i = 0; i < root.properties.size(); ++i)
            WindowProperty(root.properties[i], window, PropertyAt(positions, i));
        // The window area starts at kWindowWidth x kWindowHeight and takes any Width/ClientWidth
        // and Height/ClientHeight the root sets; it bounds the top-level controls.
        const Rect area = Geometry(root, {0, 0, kWindowWidth, kWindowHeight});
        Children(root, positions, area);
        // Runs after the walk because Control fills seen_classes_. A needed class inside an
        // unknown class's subtree is not seen, since Control returns before descending. Missing
        // controls are reported at the root's position.
        for (const auto& [class_name, what] : kNeeded) {
            if (!seen_classes_.count(std::string(class_name)))
                Add(positions ? std::optional(positions->at) : std::nullopt, window,
                    "the skin has no " + std::string(what) + " (" + std::string(class_name) +
                        "): players cannot play without one");
        }
        return std::move(findings_);
    }

  private:
    // Property positions match properties by index; a missing or shorter list gives no position
    // rather than failing.
    static std::optional<SourcePosition> PropertyAt(const ObjectPositions* positions,
                                                    std::size_t i) {
        if (!positions || i >= positions->properties.size())
            return std::nullopt;
        return positions->properties[i];
    }

    void Add(std::optional<SourcePosition> at, std::string where, std::string message) {
        findings_.push_back({at, std::move(where), std::move(message)});
    }

    // Children and their positions are paired by index; children past the end of
    // positions->children are checked without positions.
    void Children(const Object& parent, const ObjectPositions* positions, const Rect& area) {
        for (std::size_t i = 0; i < parent.children.size(); ++i) {
            const ObjectPositions* child =
                positions && i < positions->children.size() ? &positions->children[i] : nullptr;
            Control(parent.children[i], child, area);
        }
    }

    void Control(const Object& object, const ObjectPositions* positions, const Rect& area) {
        const std::optional<SourcePosition> at =
            positions ? std::optional(positions->at) : std::nullopt;
        // An unnamed control is reported under its class name.
        const std::string name = object.name.empty() ? object.class_name : object.name;
        const ClassSpec* spec = FindSkinClass(object.class_name);
        // For an unknown class, neither its properties nor its children are checked, and it is not
        // recorded in seen_classes_.
        if (!spec) {
            Add(at, name,
                "unknown class " + object.class_name + Suggestion(object.class_name, ClassNames()) +
                    ": the launcher skips this object and everything inside it");
            return;
        }
        seen_classes_.insert(object.class_name);
        // names_ spans the whole tree, so a name reused anywhere, not only among siblings, is
        // reported at each later use; unnamed controls are never counted.
        if (!object.name.empty() && !names_.insert(object.name).second)
            Add(at, name, "a second control named " + object.name);
        for (std::size_t i = 0; i < object.properties.size(); ++i)
            ControlProperty(*spec, object.properties[i], name, PropertyAt(positions, i));
        // Starts from the class's own size at 0,0 and takes the object's values over it. Example:
        // left 300 and width 200 in a 400-wide window give 300 + 200 = 500 > 400, so it is
        // reported.
        const Rect rect = Geometry(object, {0, 0, spec->width, spec->height});
        if (rect.left < 0 || rect.top < 0 || rect.left + rect.width > area.width ||
            rect.top + rect.height > area.height)
            Add(at, name,
                "the control (" + std::to_string(rect.left) + ", " + std::to_string(rect.top) +
                    ", " + std::to_string(rect.width) + " x " + std::to_string(rect.height) +
                    ") lies outside its window (" + std::to_string(area.width) + " x " +
                    std::to_string(area.height) + ")");
        // Children are checked against this control's own rectangle, even when that rectangle lies
        // outside its window.
        Children(object, positions, rect);
    }

    // Later lookups win: ClientWidth is read after Width and ClientHeight after Height, so a
    // control that sets both keeps the client size. A value that is not an integer leaves the
    // previous one.
    static Rect Geometry(const Object& object, Rect rect) {
        const auto number = [&](const char* name, std::int64_t& target) {
            if (const Value* value = object.Find(name); value && value->AsInteger())
                target = *value->AsInteger();
        };
        number("Left", rect.left);
        number("Top", rect.top);
        number("Width", rect.width);
        number("ClientWidth", rect.width);
        number("Height", rect.height);
        number("ClientHeight", rect.height);
        return rect;
    }

    // Window properties are looked up by FindWindowProperty alone, and an unknown one gets no name
    // suggestion.
    void WindowProperty(const Property& property, const std::string& owner,
                        std::optional<SourcePosition> at) {
        if (IsEventProperty(property))
            return;
        if (const PropertySpec* spec = FindWindowProperty(property.name))
            return CheckValue(*spec, property, owner, at);
        Add(at, owner + "." + property.name,
            "the launcher window has no property " + property.name + ": it is skipped");
    }

    void ControlProperty(const ClassSpec& spec, const Property& property, const std::string& owner,
                         std::optional<SourcePosition> at) {
        if (IsEventProperty(property))
            return;
        if (const PropertySpec* found = FindControlProperty(spec, property.name))
            return CheckValue(*found, property, owner, at);
        Add(at, owner + "." + property.name,
            std::string(spec.name) + " has no property " + property.name +
                Suggestion(property.name, PropertyNames(spec)) + ": it is skipped");
    }

    // Picture properties skip ValueProblem. A URL property's address is checked only after its
    // value passed ValueProblem, so an ill-typed URL is reported once.
    void CheckValue(const PropertySpec& spec, const Property& property, const std::string& owner,
               std::optional<SourcePosition> at) {
        const std::string where = owner + "." + property.name;
        if (spec.kind == PropertyKind::Picture)
            return Picture(property.value, where, at);
        if (auto problem = ValueProblem(spec, property.value))
            Add(at, where, *problem + ": " + property.name + " is skipped");
        else if (property.name == "URL")
            Address(property.value.text, where, at);
    }

    // A URL button hands its address to the desktop's handler for web and FTP addresses.
    void Address(const std::string& address, const std::string& where,
                 std::optional<SourcePosition> at) {
        // An empty address is accepted with no finding.
        if (!address.empty() && !HasAddressScheme(address, {"http", "https", "ftp"}))
            Add(at, where,
                "\"" + address + "\" is not an http://, https:// or ftp:// address: the button "
                "opens nothing");
    }

    // Asset references are never checked as inline data. With no probe they pass unchecked, and a
    // probe problem is the only finding here marked as an error.
    void Picture(const skin::Value& value, const std::string& where,
                 std::optional<SourcePosition> at) {
        if (const auto reference = AssetReference(value)) {
            if (!probe_)
                return;
            if (const auto problem = probe_(*reference)) {
                Add(at, where, "picture " + *reference + ": " + *problem);
                findings_.back().error = true;  // compiling needs the file
            }
            return;
        }
        if (!HoldsPicture(value))
            Add(at, where, "holds no BMP, PNG, JPEG or GIF picture: it is skipped");
    }

    // Returns the reason a value does not fit the property's kind, or nothing when it fits. Any
    // kind without a case here always passes.
    static std::optional<std::string> ValueProblem(const PropertySpec& spec,
                                                   const skin::Value& value) {
        const bool ident = value.kind == ValueKind::vaIdent;
        switch (spec.kind) {
            case PropertyKind::Integer:
                return value.AsInteger() ? std::nullopt : std::optional<std::string>("not a number");
            case PropertyKind::Boolean:
                return value.AsBool() ? std::nullopt : std::optional<std::string>("not True or False");
            case PropertyKind::Text:
                return value.IsString() ? std::nullopt : std::optional<std::string>("not a text");
            case PropertyKind::Colour:
                // A colour is a number or an identifier that ColourNumber resolves; a hint is
                // offered only for identifiers.
                if (value.AsInteger() || (ident && ColourNumber(value.text)))
                    return std::nullopt;
                return "unknown colour " + Shown(value) +
                       (ident ? Suggestion(value.text, ColourList()) : "");
            case PropertyKind::Cursor:
                return Choice(value, CursorNames(), "cursor");
            case PropertyKind::Choice:
                return Choice(value, spec.choices, "value");
            case PropertyKind::FontStyle:
                return FontStyle(value);
            case PropertyKind::Collection:
                return value.kind == ValueKind::vaCollection
                           ? std::nullopt
                           : std::optional<std::string>("not a collection");
            default:
                return std::nullopt;
        }
    }

    // Only identifiers can match, so a string or number spelled like a valid name is still
    // rejected.
    static std::optional<std::string> Choice(const skin::Value& value,
                                             std::span<const std::string_view> names,
                                             const char* what) {
        if (value.kind == ValueKind::vaIdent && IsOneOf(value.text, names))
            return std::nullopt;
        return "unknown " + std::string(what) + " " + Shown(value) +
               (value.kind == ValueKind::vaIdent ? Suggestion(value.text, Names(names)) : "");
    }

    // Reports only the first unknown member; an empty set passes.
    static std::optional<std::string> FontStyle(const skin::Value& value) {
        if (value.kind != ValueKind::vaSet)
            return "not a set of font styles";
        for (const std::string& member : value.members) {
            if (!IsOneOf(member, FontStyleNames()))
                return "unknown font style " + member +
                       Suggestion(member, Names(FontStyleNames()));
        }
        return std::nullopt;
    }

    // Only identifiers are quoted back in messages; values of other kinds get a fixed phrase.
    static std::string Shown(const skin::Value& value) {
        return value.kind == ValueKind::vaIdent ? value.text : "(a value of another kind)";
    }

    static std::vector<std::string> ClassNames() {
        std::vector<std::string> names;
        for (const ClassSpec& spec : SkinClasses())
            names.emplace_back(spec.name);
        return names;
    }

    static std::vector<std::string> ColourList() {
        std::vector<std::string> names;
        for (const NamedColour& colour : ColourNames())
            names.emplace_back(colour.name);
        return names;
    }

    // A control's suggestions draw on both its class's own properties and the properties common to
    // all classes.
    static std::vector<std::string> PropertyNames(const ClassSpec& spec) {
        std::vector<std::string> names;
        for (const PropertySpec& property : spec.own)
            names.emplace_back(property.name);
        for (const PropertySpec& property : CommonProperties())
            names.emplace_back(property.name);
        return names;
    }

    const AssetProbe& probe_;
    std::vector<SkinFinding> findings_;
    // Every non-empty control name met so far, across the whole tree.
    std::set<std::string> names_;
    // Every known class met during the walk, read by Run for the needed-controls check.
    std::set<std::string> seen_classes_;
};

}  // namespace

// A fresh Checker for each call, so names and classes never carry over between skins.
std::vector<SkinFinding> CheckSkin(const Object& root, const ObjectPositions* positions,
                                   const AssetProbe& probe) {
    return Checker(probe).Run(root, positions);
}

}  // namespace launcher::skin
