#pragma once
// The neutral object tree of a component stream: what a skin describes, before any widget
// exists. The reader and the writer keep every value's kind, so a stream read and written again
// is byte-identical; the Qt shell builds the window from this tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.hpp"

namespace launcher::skin {

enum class ValueKind : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

struct Property;

// One item of a collection value: an optional index (kept with its integer kind) and properties.
struct CollectionItem {
    std::optional<std::int64_t> index;
    ValueKind index_kind = ValueKind::vaInt8;
    std::vector<Property> properties;

    bool operator==(const CollectionItem&) const = default;
};

struct Value {
    ValueKind kind = ValueKind::vaNull;
    std::int64_t integer = 0;  // vaInt8/16/32/64; vaCurrency in units of 1/10000
    long double real = 0;      // vaExtended, vaSingle, vaDate, vaDouble
    // vaExtended, vaSingle, vaDate, vaDouble: the stored bytes, so a NaN or an unusual encoding
    // is written back unchanged. When empty (or not of the kind's size) the writer encodes `real`.
    Bytes real_bytes;
    std::string text;                   // vaString, vaLString: code-page bytes as stored;
                                        // vaIdent, vaUTF8String: UTF-8
    std::u16string wide;                // vaWString: UTF-16 units as stored
    Bytes binary;                       // vaBinary
    std::vector<std::string> members;   // vaSet
    std::vector<Value> list;            // vaList
    std::vector<CollectionItem> items;  // vaCollection

    bool IsInteger() const;
    bool IsString() const;  // vaString, vaLString, vaWString, vaUTF8String
    std::optional<std::int64_t> AsInteger() const;
    std::optional<bool> AsBool() const;  // vaTrue / vaFalse
    // Any string kind as UTF-8; `codepage` decodes vaString and vaLString.
    std::optional<std::string> AsText(std::string_view codepage) const;

    static Value Integer(std::int64_t v);  // smallest integer kind that holds v
    static Value Ident(std::string name);
    static Value Bool(bool v);
    // vaString when ASCII (vaLString past 255 bytes), else vaWString
    static Value Utf8Text(std::string_view utf8);
    static Value Binary(Bytes bytes);

    bool operator==(const Value&) const = default;
};

struct Property {
    std::string name;  // may be a dotted path: "Font.Color", "Picture.Data"
    Value value;

    bool operator==(const Property&) const = default;
};

// Prefix flags of an object.
inline constexpr std::uint8_t kFlagInherited = 1;  // exists already, looked up by name
inline constexpr std::uint8_t kFlagChildPos = 2;   // a position among the parent's children follows
inline constexpr std::uint8_t kFlagInline = 4;

struct Object {
    std::uint8_t flags = 0;
    bool prefixed = false;       // a prefix byte was stored, even one without flags (0xF0)
    std::int64_t child_pos = 0;  // when flags & kFlagChildPos
    ValueKind child_pos_kind = ValueKind::vaInt8;
    std::string class_name;
    std::string name;
    std::vector<Property> properties;
    std::vector<Object> children;

    // The last property of that name, or null.
    const Value* Find(std::string_view property) const;

    bool operator==(const Object&) const = default;
};

// vaInt8, vaInt16, vaInt32 or vaInt64: the smallest that holds v, as writers choose.
ValueKind SmallestIntegerKind(std::int64_t v);

// Objects and values nest at most this deep; deeper streams are a structure error, so no input
// can exhaust the stack.
inline constexpr int kMaxNesting = 64;
// A stream holds at most this many values, items and objects: a tree node takes up to a few
// hundred bytes where the stream spends one or two, so this bounds the tree's memory too.
inline constexpr std::int64_t kMaxNodes = 1 << 18;

}  // namespace launcher::skin
