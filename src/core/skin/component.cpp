/*
 * Accessors and factories for the neutral Value and Object tree. Kind tests and typed reads return
 * nullopt for any kind they do not cover. The factories pick the stored kind from the content: the
 * narrowest integer width, or the string kind. Find looks a property up so that a later duplicate
 * wins.
 */
#include "core/skin/component.hpp"

#include <algorithm>

#include "core/text/encoding.hpp"

namespace launcher::skin {

bool Value::IsInteger() const {
    // vaCurrency is not counted here, though it also keeps its amount in `integer`, so AsInteger
    // gives nullopt for it.
    return kind == ValueKind::vaInt8 || kind == ValueKind::vaInt16 || kind == ValueKind::vaInt32 ||
           kind == ValueKind::vaInt64;
}

bool Value::IsString() const {
    return kind == ValueKind::vaString || kind == ValueKind::vaLString ||
           kind == ValueKind::vaWString || kind == ValueKind::vaUTF8String;
}

std::optional<std::int64_t> Value::AsInteger() const {
    if (!IsInteger())
        return std::nullopt;
    return integer;
}

std::optional<bool> Value::AsBool() const {
    if (kind == ValueKind::vaTrue)
        return true;
    if (kind == ValueKind::vaFalse)
        return false;
    return std::nullopt;
}

std::optional<std::string> Value::AsText(std::string_view codepage) const {
    // vaString and vaLString hold code-page bytes and go through `codepage`; vaUTF8String is
    // already UTF-8; vaIdent is not a string kind here and gives nullopt.
    switch (kind) {
        case ValueKind::vaString:
        case ValueKind::vaLString:
            return text::AnsiToUtf8(text, codepage);
        case ValueKind::vaWString:
            return text::Utf16ToUtf8(wide);
        case ValueKind::vaUTF8String:
            return text;
        default:
            return std::nullopt;
    }
}

ValueKind SmallestIntegerKind(std::int64_t v) {
    // Tested from narrowest to widest by signed range: 127 gives vaInt8, 128 gives vaInt16, -32769
    // gives vaInt32 and 2^31 gives vaInt64.
    if (v >= INT8_MIN && v <= INT8_MAX)
        return ValueKind::vaInt8;
    if (v >= INT16_MIN && v <= INT16_MAX)
        return ValueKind::vaInt16;
    if (v >= INT32_MIN && v <= INT32_MAX)
        return ValueKind::vaInt32;
    return ValueKind::vaInt64;
}

Value Value::Integer(std::int64_t v) {
    Value value;
    value.kind = SmallestIntegerKind(v);
    value.integer = v;
    return value;
}

Value Value::Ident(std::string name) {
    Value value;
    value.kind = ValueKind::vaIdent;
    value.text = std::move(name);
    return value;
}

Value Value::Bool(bool v) {
    Value value;
    value.kind = v ? ValueKind::vaTrue : ValueKind::vaFalse;
    return value;
}

Value Value::Utf8Text(std::string_view utf8) {
    Value value;
    // Any byte at or above 0x80 sends the whole text to UTF-16; only pure ASCII stays as single
    // bytes.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        // A vaString has one length byte, so 255 is its limit: 300 ASCII bytes become vaLString.
        value.kind = utf8.size() <= 255 ? ValueKind::vaString : ValueKind::vaLString;
        value.text = std::string(utf8);
    } else {
        value.kind = ValueKind::vaWString;
        value.wide = text::Utf8ToUtf16(utf8);
    }
    return value;
}

Value Value::Binary(Bytes bytes) {
    Value value;
    value.kind = ValueKind::vaBinary;
    value.binary = std::move(bytes);
    return value;
}

const Value* Object::Find(std::string_view property) const {
    // Searched from the end, so a property stored twice resolves to its later occurrence.
    for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
        if (it->name == property)
            return &it->value;
    }
    return nullptr;
}

}  // namespace launcher::skin
