#pragma once
// Binary component streams ("TPF0") and their text form for people.

#include <optional>
#include <string>
#include <string_view>

#include "core/common/bytes.hpp"
#include "core/common/error.hpp"
#include "core/skin/component.hpp"

namespace launcher::skin {

struct ReadResult {
    Object root;
    // Set when a structure error (wrong signature, data ending early, unknown value kind) ended
    // the read; everything read before it stays in `root`.
    std::optional<std::string> error;
};

// Never throws on any input; memory stays bounded by the input's size.
ReadResult ReadComponentStream(ByteView data);
Bytes WriteComponentStream(const Object& root);

// A text form error, with a 1-based line and column.
struct TextFormError : FormatError {
    TextFormError(const std::string& message, int line, int column);
    int line;
    int column;
};

// `object Name: TClass` ... `end` (`inherited` / `inline` for flags 1 / 4, `[n]` after the class
// for a child position). Strings in `codepage` (vaString, vaLString) are shown as text.
std::string ObjectToText(const Object& root, std::string_view codepage);
// Throws TextFormError.
Object TextToObject(std::string_view text, std::string_view codepage);

}  // namespace launcher::skin
