#pragma once
// Binary component streams ("TPF0") and their text form for people.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.hpp"
#include "core/common/error.hpp"
#include "core/skin/component.hpp"

namespace launcher::skin {

struct ReadResult {
    Object root;
    // Set when a structure error (wrong signature, data ending early, unknown value kind, a
    // length passing the end, nesting deeper than kMaxNesting, more than kMaxNodes values and
    // objects) ended the read; everything read
    // before it stays in `root`: objects whose class and name were read, with the properties
    // whose values were complete.
    std::optional<std::string> error;
};

// Never throws on any input; memory stays bounded by the input's size.
ReadResult ReadComponentStream(ByteView data);
// Keeps every value's kind, so a stream read completely is written back byte for byte. Throws
// FormatError for a tree no stream can hold (a short text over 255 bytes, an integer that does
// not fit its kind, an empty set member, a position or item index of a kind other than vaInt8
// to vaInt32, an empty property name, a class name of 240 bytes or more, or an empty one on a
// child, on an object without prefix: each would read as something else).
Bytes WriteComponentStream(const Object& root);

// A text form error, with a 1-based line and column.
struct TextFormError : FormatError {
    TextFormError(const std::string& message, int line, int column);
    int line;
    int column;
    std::string reason;  // the message without its place
};

// Something the form compiles with but may not show as meant.
struct TextFormWarning {
    std::string message;
    int line = 1;
    int column = 1;
};

// The customary form-description text: `object Name: TClass` ... `end` (`inherited` / `inline`
// for flags 1 / 4, `[n]` after the class for a child position), `Prop = value`. Strings show
// printable ASCII in quotes and every other byte or UTF-16 unit as `#n` (with WideText::Utf8, the
// visible units past 255 of wide strings, Chinese among them, as UTF-8 in quotes: readable, but
// other writers' readers take such text as bytes). A value whose kind the
// customary text cannot tell from another is written as `Kind(value)`: `String(#183)` for
// code-page bytes beyond ASCII, `Single(1.5)`,
// `Currency(1.5)`, `Date(2.25)`, `Double(0.1)`, `Int8(5)` .. `Int64(5)` for an integer of a kind
// larger than it needs, `LString('a')`, `WString('a')`, `UTF8String('a')`, `Ident('not an
// identifier')`, `Null()`, and `Single({hex})` (any floating kind) for a value no decimal gives
// back, such as a NaN. So binary -> text -> binary is byte-identical. Throws FormatError for a
// tree the text cannot hold: names that are not identifiers, a property named like a keyword,
// prefix flags other than 1, 2, 4 and 2 with one of them.
enum class WideText { Codes, Utf8 };
std::string ObjectToText(const Object& root, WideText wide = WideText::Codes);
// Accepts what ObjectToText writes and the customary forms of other writers: raw text inside
// quotes, `$hex` integers, strings joined with `+` over lines. A string whose text is raw UTF-8
// beyond ASCII or holds a `#n` from 128 up (a character code, as in Unicode-era forms) becomes
// vaWString, else vaString (vaLString past 255 bytes). Raw text that is not UTF-8 is taken as
// bytes of `codepage`, as legacy forms are saved; bytes that the code page cannot show are
// kept and reported in `warnings` when given. Throws TextFormError.
Object TextToObject(std::string_view text, std::string_view codepage = "CP936",
                    std::vector<TextFormWarning>* warnings = nullptr);

// Where the text form put an object and each of its properties (1-based line and column), in
// the same order as the Object's properties and children.
struct SourcePosition {
    int line = 0;
    int column = 0;
};
struct ObjectPositions {
    SourcePosition at;
    std::vector<SourcePosition> properties;
    std::vector<ObjectPositions> children;
};
Object TextToObject(std::string_view text, ObjectPositions& positions,
                    std::string_view codepage = "CP936",
                    std::vector<TextFormWarning>* warnings = nullptr);

}  // namespace launcher::skin
