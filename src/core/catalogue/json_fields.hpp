#pragma once
// Reading rules shared by the catalogue documents. A member that is absent (or looked up in a
// value that is not an object) reads as empty text or 0. Text members take a JSON string as it
// stands and any other value as its JSON text (7000 reads as "7000"). Integer members take a
// number (a fraction rounds to the nearest whole number, halves to the even one), a string
// holding a decimal integer (optional sign, digits, nothing else), true as 1; anything else
// reads as 0. A value the integer width cannot hold also reads as 0: wrapping it would turn a
// large tag or port into an unrelated small one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace launcher::catalogue {

using Json = nlohmann::json;

// The document as JSON, or nothing when the text is not JSON. Texts nested deeper than 256
// levels count as not JSON, so no later step can exhaust the stack on them.
std::optional<Json> ParseJson(std::string_view text);

// Where and why ParseJson refuses a text: 1-based line and column (in characters) of the
// first byte the reader could not take.
struct JsonFault {
    std::size_t line = 1;
    std::size_t column = 1;
    std::string reason;
};
// Nothing when ParseJson reads `text`.
std::optional<JsonFault> FindJsonFault(std::string_view text);

// The member `key` of `object`, or null when `object` is no object or lacks it.
const Json* FindMember(const Json& object, std::string_view key);

std::string ReadText(const Json& object, std::string_view key);
std::int32_t ReadInt32(const Json& object, std::string_view key);
std::int64_t ReadInt64(const Json& object, std::string_view key);

// A decimal integer text (optional sign, digits, nothing else) within 32 bits.
std::optional<std::int32_t> ParseInt32Text(std::string_view text);

}  // namespace launcher::catalogue
