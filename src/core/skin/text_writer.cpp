// ObjectToText: the customary layout, two spaces per level.
#include <algorithm>
#include <cctype>

#include "core/skin/component_stream.hpp"
#include "core/skin/float80.hpp"
#include "core/skin/text_numbers.hpp"
#include "core/text/encoding.hpp"

namespace launcher::skin {

namespace {

constexpr std::size_t kStringLine = 64;  // characters of a string literal per line
constexpr std::size_t kBinaryLine = 32;  // bytes per line of a binary value

std::string Indent(int indent) {
    return std::string(static_cast<std::size_t>(indent), ' ');
}

// Accepts letters, digits, '_', '.' and every byte from 0x80, so UTF-8 names and dotted names such
// as Font.Name pass. A leading digit or '.' fails, as does an empty name.
bool IsIdentifier(std::string_view name) {
    const auto word = [](unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; };
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) && name[0] != '.' &&
           std::all_of(name.begin(), name.end(),
                       [&](char c) { return word(static_cast<unsigned char>(c)) || c == '.'; });
}

// Returns the same string so it can sit inside a concatenation. A name the parser could not read
// back stops the whole write with FormatError.
const std::string& Checked(const std::string& name, const char* what) {
    if (!IsIdentifier(name))
        throw FormatError(std::string(what) + " '" + name + "' is not an identifier");
    return name;
}

// Two upper-case digits per byte: 0x0A, 0xFF gives "0AFF".
std::string Hex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// Printable ASCII in quotes, every other code as #n; long literals continue on the next lines.
std::string Quoted(const std::vector<std::uint32_t>& codes, int indent) {
    // An empty text still needs its quotes to read back as a string.
    if (codes.empty())
        return "''";
    std::string text;
    std::size_t line_start = 0;
    bool in_quotes = false;
    for (const std::uint32_t code : codes) {
        // Once the literal's current line holds 64 characters, continuation indent included, the
        // literal is closed and continued with '+' on a new line two spaces deeper. The parser
        // joins the parts again.
        if (text.size() - line_start >= kStringLine) {
            text += in_quotes ? "' +\n" : " +\n";
            line_start = text.size();
            text += Indent(indent + 2);
            in_quotes = false;
        }
        const bool printable = code >= 32 && code < 127;
        // A quote opens or closes only where printability changes: 'a', 10, 'b' gives 'a'#10'b'.
        if (printable != in_quotes) {
            text += '\'';
            in_quotes = printable;
        }
        if (printable)
            text += code == '\'' ? std::string("''") : std::string(1, static_cast<char>(code));
        else
            text += "#" + std::to_string(code);
    }
    if (in_quotes)
        text += '\'';
    return text;
}

template <typename Units>
std::vector<std::uint32_t> Codes(const Units& units) {
    std::vector<std::uint32_t> codes;
    // Each unit goes through its unsigned type, so a char byte 0xE9 becomes #233, not a negative
    // number.
    for (const auto unit : units)
        codes.push_back(static_cast<std::make_unsigned_t<decltype(unit)>>(unit));
    return codes;
}

std::string Cast(const char* kind, const std::string& inner) {
    return kind + ("(" + inner + ")");
}

// Real kinds print as decimals when the decimal gives the stored bytes back, else as the bytes.
std::string RealValue(const Value& value) {
    // Stored bytes of the right size win; otherwise the bytes come from encoding real.
    const Bytes stored = value.real_bytes.size() == RealSize(value.kind)
                             ? value.real_bytes
                             : EncodeReal(value.kind, value.real);
    const long double real = DecodeReal(value.kind, stored);
    // Extended has no cast name because the parser reads a bare real as Extended.
    const char* cast = value.kind == ValueKind::vaSingle   ? "Single"
                       : value.kind == ValueKind::vaDate   ? "Date"
                       : value.kind == ValueKind::vaDouble ? "Double"
                                                           : nullptr;
    const std::string decimal = value.kind == ValueKind::vaExtended ? FormatExtended(real)
                                : value.kind == ValueKind::vaSingle
                                    ? FormatShortest(static_cast<float>(real))
                                    : FormatShortest(static_cast<double>(real));
    // "inf" and "nan" would read as identifiers
    const bool numeric = decimal.find_first_of("0123456789") != std::string::npos &&
                         decimal.find_first_of("naif") == std::string::npos;
    // The leading space of FormatExtended is skipped before the decimal is read back.
    const auto parsed = ParseReal(decimal.substr(decimal.find_first_not_of(' ')));
    // The decimal is written only when reading it back encodes to the very same bytes. Otherwise
    // the bytes go out in hex, as Double({hex}), and Extended is then named because braces need a
    // cast.
    if (numeric && parsed && EncodeReal(value.kind, *parsed) == stored)
        return cast ? Cast(cast, decimal) : decimal;
    return Cast(cast ? cast : "Extended", "{" + Hex(stored) + "}");
}

bool AllAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string TextValue(const Value& value, int indent) {
    switch (value.kind) {
        // A #n from 128 up reads as a character: code-page bytes there need their kind named.
        case ValueKind::vaString: {
            const std::string text = Quoted(Codes(value.text), indent);
            return AllAscii(value.text) ? text : Cast("String", text);
        }
        case ValueKind::vaLString: {
            const std::string text = Quoted(Codes(value.text), indent);
            // Unnamed only when the parser would choose LString by itself, that is, over 255 bytes
            // and all ASCII. Ten ASCII bytes are written as LString('...').
            return value.text.size() > 255 && AllAscii(value.text) ? text : Cast("LString", text);
        }
        case ValueKind::vaWString: {
            const std::string text = Quoted(Codes(value.wide), indent);
            const bool wide = std::any_of(value.wide.begin(), value.wide.end(),
                                          [](char16_t unit) { return unit >= 0x80; });
            // Plain text reads back as a WString only when some unit is from 0x80; otherwise it
            // would come back as a String.
            return wide ? text : Cast("WString", text);
        }
        default: {  // vaUTF8String: as characters when that is exact and needs them
            const std::u16string wide = text::Utf8ToUtf16(value.text);
            const bool exact = text::Utf16ToUtf8(wide) == value.text;
            // Characters are used only when the UTF-8 converts back exactly and some unit exceeds
            // 255. Such a literal counts as characters in the parser, while one with every unit up
            // to 255 would be taken as bytes.
            const bool beyond_bytes =
                std::any_of(wide.begin(), wide.end(), [](char16_t unit) { return unit > 255; });
            return Cast("UTF8String", exact && beyond_bytes ? Quoted(Codes(wide), indent)
                                                            : Quoted(Codes(value.text), indent));
        }
    }
}

std::string IntegerText(ValueKind kind, std::int64_t v) {
    static constexpr const char* kNames[] = {"Int8", "Int16", "Int32"};
    const std::string text = std::to_string(v);
    // A bare number only when the kind equals SmallestIntegerKind of the value; otherwise a cast
    // names the kind.
    if (kind == SmallestIntegerKind(v))
        return text;
    if (kind == ValueKind::vaInt64)
        return Cast("Int64", text);
    // Int8 to Int32 are looked up by their offset from vaInt8.
    return Cast(kNames[static_cast<int>(kind) - static_cast<int>(ValueKind::vaInt8)], text);
}

// The parser takes these words in any case.
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> keywords) {
    return std::any_of(keywords.begin(), keywords.end(), [&](std::string_view keyword) {
        return word.size() == keyword.size() &&
               std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
}

// Object appends lines to out_ recursively. Value, Container and Properties return text that their
// caller places. Finish hands over the result.
class TextWriter {
  public:
    std::string Finish() { return std::move(out_); }
    void Object(const skin::Object& object, int indent);

  private:
    std::string Value(const skin::Value& value, int indent);
    std::string Container(const skin::Value& value, int indent);
    std::string Properties(const std::vector<Property>& properties, int indent);

    std::string out_;
};

std::string TextWriter::Properties(const std::vector<Property>& properties, int indent) {
    std::string text;
    for (const Property& property : properties) {
        // A property named like a keyword, in any case, would end the property list when read
        // back.
        if (IsOneOf(property.name, {"end", "object", "inherited", "inline"}))
            throw FormatError("property name '" + property.name + "' is a keyword");
        // One line per property, indented by the level; a value's continuation lines go two spaces
        // deeper.
        text += Indent(indent) + Checked(property.name, "property name") + " = " +
                Value(property.value, indent) + "\n";
    }
    return text;
}

std::string TextWriter::Value(const skin::Value& value, int indent) {
    if (value.IsInteger())
        return IntegerText(value.kind, value.integer);
    if (value.IsString())
        return TextValue(value, indent);
    switch (value.kind) {
        case ValueKind::vaExtended:
        case ValueKind::vaSingle:
        case ValueKind::vaDate:
        case ValueKind::vaDouble:
            return RealValue(value);
        case ValueKind::vaCurrency:
            return Cast("Currency", FormatCurrency(value.integer));
        case ValueKind::vaIdent:
            // Words the parser would take as an identifier stay bare. Others, and True, False or
            // nil in any case, are quoted inside an Ident cast.
            if (!IsIdentifier(value.text) || IsOneOf(value.text, {"True", "False", "nil"}))
                return Cast("Ident", Quoted(Codes(value.text), indent));
            return value.text;
        case ValueKind::vaFalse:
            return "False";
        case ValueKind::vaTrue:
            return "True";
        case ValueKind::vaNil:
            return "nil";
        case ValueKind::vaNull:
            return "Null()";
        default:
            return Container(value, indent);
    }
}

std::string TextWriter::Container(const skin::Value& value, int indent) {
    std::string text;
    switch (value.kind) {
        case ValueKind::vaSet:
            for (const std::string& member : value.members)
                text += (text.empty() ? "" : ", ") + Checked(member, "set member");
            return "[" + text + "]";
        case ValueKind::vaBinary:
            // 32 bytes per line: 40 bytes give lines of 64 and 16 hex digits, then the closing
            // brace at the value's indent. No bytes give "{}".
            for (std::size_t at = 0; at < value.binary.size(); at += kBinaryLine) {
                const std::size_t count = std::min(kBinaryLine, value.binary.size() - at);
                text += "\n" + Indent(indent + 2) + Hex(ByteView(value.binary).subspan(at, count));
            }
            return text.empty() ? "{}" : "{" + text + "\n" + Indent(indent) + "}";
        case ValueKind::vaList:
            // One element per line with no separators, as ParseList reads them.
            for (const skin::Value& element : value.list)
                text += "\n" + Indent(indent + 2) + Value(element, indent + 2);
            return text.empty() ? "()" : "(" + text + "\n" + Indent(indent) + ")";
        default:  // vaCollection
            for (const CollectionItem& item : value.items) {
                text += "\n" + Indent(indent + 2) + "item";
                // The index is written only when the item has one.
                if (item.index)
                    text += "[" + IntegerText(item.index_kind, *item.index) + "]";
                // Properties sit two spaces deeper than 'item'; an empty collection is "<>".
                text += "\n" + Properties(item.properties, indent + 4) + Indent(indent + 2) + "end";
            }
            return "<" + text + ">";
    }
}

void TextWriter::Object(const skin::Object& object, int indent) {
    const int flags = object.flags & ~kFlagChildPos;
    // Without the child-position bit, only zero, inherited or inline has a keyword. Higher values,
    // and a prefix with no flags at all, cannot be written.
    if (flags > kFlagInline || (object.prefixed && object.flags == 0))
        throw FormatError("object prefix flags " + std::to_string(object.flags) +
                          " have no text form");
    const char* keyword = flags == kFlagInherited ? "inherited"
                          : flags == kFlagInline  ? "inline"
                                                  : "object";
    out_ += Indent(indent) + keyword + " ";
    // An unnamed object writes only its class.
    if (!object.name.empty())
        out_ += Checked(object.name, "object name") + ": ";
    out_ += Checked(object.class_name, "class name");
    if (object.flags & kFlagChildPos)
        out_ += "[" + IntegerText(object.child_pos_kind, object.child_pos) + "]";
    // Properties first, then children two spaces deeper, then 'end': the order ParseObject
    // expects.
    out_ += "\n" + Properties(object.properties, indent + 2);
    for (const skin::Object& child : object.children)
        Object(child, indent + 2);
    out_ += Indent(indent) + "end\n";
}

}  // namespace

std::string ObjectToText(const Object& root) {
    TextWriter writer;
    // The root starts at column zero.
    writer.Object(root, 0);
    return writer.Finish();
}

}  // namespace launcher::skin
