/*
 * Parses JSON documents and reads the loosely typed fields of the catalogue. The text is first
 * scanned for nesting depth before nlohmann parses it. ParseJson gives nothing on failure, while
 * FindJsonFault reports the line, column and reason. The reading functions never throw: a missing
 * member, a wrong type or an out-of-range number reads as empty text or 0. Integers, floats
 * (rounded), numeric strings and booleans are all accepted as numbers.
 */
#include "core/catalogue/json_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace launcher::catalogue {

namespace {

constexpr int kMaxDepth = 256;

// Counts brackets outside strings only. A backslash skips the next byte, so \" does not end a
// string. 257 opening brackets in a row report too deep before any parsing.
bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<std::int64_t> ParseInt64Text(std::string_view text) {
    // from_chars rejects a leading '+', so one is removed here: "+5" gives 5 and "-5" gives -5,
    // while "+-5", " 5", "5.0" and "" give nothing.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-'))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> RoundToInt64(double value) {
    // For example, 2.5 rounds to 2 and 3.5 to 4. NaN and infinities fail both comparisons, so the
    // negated test also rejects them.
    const double rounded = std::nearbyint(value);  // default mode: halves to the even neighbour
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

std::optional<std::int64_t> ReadInteger(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_integer:
            return value.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            // Unsigned values above INT64_MAX give nothing, which the Read functions turn into 0.
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return std::nullopt;
            }
            return static_cast<std::int64_t>(number);
        }
        case Json::value_t::number_float:
            return RoundToInt64(value.get<double>());
        case Json::value_t::string:
            return ParseInt64Text(value.get_ref<const std::string&>());
        case Json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        default:
            return std::nullopt;
    }
}

bool FitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// The reader's own message, after its position ("... column 5: syntax error while parsing
// value - invalid literal; last read: 'x'"), is the reason.
JsonFault FaultAt(std::string_view text, std::size_t byte, const std::string& message) {
    JsonFault fault;
    // Only the bytes before the failing position are counted. Each newline advances the line and
    // resets the column to 1, and every other byte that is not a UTF-8 continuation byte advances
    // the column, so "é" counts once.
    const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++fault.line;
            fault.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++fault.column;  // continuation bytes belong to the character before them
        }
    }
    const std::size_t colon = message.find(": ");
    fault.reason = colon == std::string::npos ? message : message.substr(colon + 2);
    return fault;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text) {
    if (NestsTooDeep(text))
        return std::nullopt;
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<JsonFault> FindJsonFault(std::string_view text) {
    if (NestsTooDeep(text))
        return JsonFault{1, 1, "nested deeper than " + std::to_string(kMaxDepth) + " levels"};
    try {
        // The parse runs with exceptions here because only parse_error carries the byte position
        // and the reader's message.
        const Json parsed = Json::parse(text);  // only whether it parses matters here
        return std::nullopt;
    } catch (const Json::parse_error& error) {
        return FaultAt(text, error.byte, error.what());
    }
}

const Json* FindMember(const Json& object, std::string_view key) {
    // Arrays and scalars have no members, so every Read function gives its empty result for them.
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string ReadText(const Json& object, std::string_view key) {
    const Json* value = FindMember(object, key);
    if (!value)
        return {};
    if (value->is_string())
        return value->get<std::string>();
    // Values that are not strings are dumped compactly: 5 gives "5", true gives "true" and null
    // gives "null". The replace handler substitutes invalid UTF-8 instead of throwing.
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::int32_t ReadInt32(const Json& object, std::string_view key) {
    const std::int64_t value = ReadInt64(object, key);
    // Out-of-range values become 0, not the nearest limit: 3000000000 reads as 0.
    return FitsInt32(value) ? static_cast<std::int32_t>(value) : 0;
}

std::int64_t ReadInt64(const Json& object, std::string_view key) {
    const Json* value = FindMember(object, key);
    if (!value)
        return 0;
    // A member whose value cannot be read as an integer gives 0, the same as an absent member.
    return ReadInteger(*value).value_or(0);
}

// The same text rules as for 64-bit values, with the int32 range checked afterwards.
std::optional<std::int32_t> ParseInt32Text(std::string_view text) {
    const auto value = ParseInt64Text(text);
    if (!value || !FitsInt32(*value))
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

}  // namespace launcher::catalogue
