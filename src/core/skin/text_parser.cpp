// TextToObject: a recursive-descent parser over TextLexer, nesting capped like the reader's.
#include <algorithm>
#include <charconv>

#include "core/skin/component_stream.hpp"
#include "core/skin/float80.hpp"
#include "core/skin/text_lexer.hpp"
#include "core/skin/text_numbers.hpp"
#include "core/text/encoding.hpp"

namespace launcher::skin {

namespace {

// Properties stop at any token that is not an identifier, or at a keyword (matched in any case)
// that ends an object or starts a child. ParseObject then reports anything else it meets.
bool EndsProperties(const Token& token) {
    return token.type != TokenType::Identifier || token.IsWord("end") || token.IsWord("object") ||
           token.IsWord("inherited") || token.IsWord("inline");
}

// Holds the lexer as its only state. Each Parse method starts at the current token and leaves the
// lexer on the first token after what it read.
class TextParser {
  public:
    TextParser(std::string_view text, std::string_view codepage,
               std::vector<TextFormWarning>* warnings)
        : lexer_(text, codepage, warnings) {}

    // The text holds exactly one object; anything after its closing 'end' is an error.
    Object Root() {
        Object root = ParseObject(0);
        if (lexer_.Current().type != TokenType::End)
            Fail("text after the end of the root object");
        return root;
    }

  private:
    [[noreturn]] void Fail(const std::string& message) { lexer_.Fail(lexer_.Current(), message); }
    // Consumes the symbol only when it is current; otherwise fails at that token.
    void Expect(char symbol, const std::string& context) {
        if (!lexer_.Current().Is(symbol))
            Fail(std::string("expected '") + symbol + "' " + context);
        lexer_.Take();
    }
    std::string Identifier(const std::string& what) {
        if (lexer_.Current().type != TokenType::Identifier)
            Fail("expected " + what);
        return lexer_.Take().text;
    }
    // Depth grows by one for each child object and for each value nested in a property, list or
    // collection. Past kMaxNesting the text is rejected.
    void CheckDepth(int depth) {
        if (depth > kMaxNesting)
            Fail("objects and values nest deeper than " + std::to_string(kMaxNesting) + " levels");
    }

    Object ParseObject(int depth);
    std::vector<Property> ParseProperties(int depth);
    Value ParseValue(int depth);
    Value ParseWord();
    Value ParseCast(const std::string& cast);
    Value ParseSmallInteger(const std::string& what);
    void SetText(Value& value, const StringLiteral& literal, const Token& at);
    std::int64_t IntegerOf(const Token& token);
    StringLiteral ParseString();
    Value ParseSet();
    Value ParseList(int depth);
    Value ParseCollection(int depth);

    TextLexer lexer_;
};

Object TextParser::ParseObject(int depth) {
    CheckDepth(depth);
    Object object;
    const Token& keyword = lexer_.Current();
    // 'inherited' and 'inline' set their flag; 'object' leaves flags at zero.
    if (keyword.IsWord("inherited"))
        object.flags = kFlagInherited;
    else if (keyword.IsWord("inline"))
        object.flags = kFlagInline;
    else if (!keyword.IsWord("object"))
        Fail("expected 'object', 'inherited' or 'inline'");
    lexer_.Take();
    // With a colon, the first identifier is the name, as in "object Button1: TuImageButton".
    // Without one it is the class name and the name stays empty.
    object.class_name = Identifier("an object name or class name");
    if (lexer_.Current().Is(':')) {
        lexer_.Take();
        object.name = std::move(object.class_name);
        object.class_name = Identifier("a class name after ':'");
    }
    if (lexer_.Current().Is('[')) {
        lexer_.Take();
        // Only an integer kind from Int8 to Int32 is accepted. The kind is kept so the writer can
        // repeat a cast such as [Int16(3)].
        const Value position = ParseSmallInteger("child position");
        object.flags |= kFlagChildPos;
        object.child_pos = position.integer;
        object.child_pos_kind = position.kind;
        Expect(']', "after the child position");
    }
    // Set when 'inherited', 'inline' or a child position was written.
    object.prefixed = object.flags != 0;
    object.properties = ParseProperties(depth);
    // Children follow the properties until 'end'. Any other token is handed to ParseObject, which
    // fails unless it is an object keyword.
    while (!lexer_.Current().IsWord("end"))
        object.children.push_back(ParseObject(depth + 1));
    lexer_.Take();
    return object;
}

std::vector<Property> TextParser::ParseProperties(int depth) {
    std::vector<Property> properties;
    while (!EndsProperties(lexer_.Current())) {
        Property property;
        // EndsProperties has already made sure this token is an identifier.
        property.name = lexer_.Take().text;
        Expect('=', "after property name");
        property.value = ParseValue(depth + 1);
        properties.push_back(std::move(property));
    }
    return properties;
}

std::int64_t TextParser::IntegerOf(const Token& token) {
    std::string_view digits = token.text;
    const bool negative = !digits.empty() && digits[0] == '-';
    digits.remove_prefix(negative ? 1 : 0);
    // Accepts an optional '-' and then an optional '$' for hex, as in "-$10" for -16.
    const bool hex = !digits.empty() && digits[0] == '$';
    digits.remove_prefix(hex ? 1 : 0);
    std::uint64_t magnitude = 0;
    const auto result =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, hex ? 16 : 10);
    // Hex may use all 64 bits, so "$FFFFFFFFFFFFFFFF" becomes -1. Decimal allows from
    // -9223372036854775808 up to INT64_MAX.
    const std::uint64_t limit = hex ? UINT64_MAX : negative ? std::uint64_t{1} << 63 : INT64_MAX;
    if (digits.empty() || result.ec != std::errc() || magnitude > limit)
        lexer_.Fail(token, "integer " + token.text + " is out of range");
    // The two's complement negation maps magnitude 2^63 to INT64_MIN without signed overflow.
    return static_cast<std::int64_t>(negative ? ~magnitude + 1 : magnitude);
}

Value TextParser::ParseValue(int depth) {
    CheckDepth(depth);
    const Token& token = lexer_.Current();
    switch (token.type) {
        case TokenType::Integer:
            return Value::Integer(IntegerOf(lexer_.Take()));
        case TokenType::Real: {
            const Token real = lexer_.Take();
            // Every bare real is an Extended. Its real field is decoded back from the encoded
            // bytes, so both fields hold the same number.
            const auto parsed = ParseReal(real.text);
            if (!parsed)
                lexer_.Fail(real, "number " + real.text + " is out of range");
            Value value;
            value.kind = ValueKind::vaExtended;
            value.real_bytes = EncodeReal(value.kind, *parsed);
            value.real = DecodeReal(value.kind, value.real_bytes);
            return value;
        }
        case TokenType::String: {
            const StringLiteral literal = ParseString();
            Value value;
            // A wide literal becomes a WString. Otherwise its bytes give a String up to 255 and an
            // LString beyond, so 300 ASCII bytes read as an LString.
            value.kind = literal.IsWide()              ? ValueKind::vaWString
                         : literal.bytes.size() <= 255 ? ValueKind::vaString
                                                       : ValueKind::vaLString;
            value.wide = literal.IsWide() ? literal.units : std::u16string();
            value.text = literal.IsWide() ? std::string() : literal.bytes;
            return value;
        }
        case TokenType::Identifier:
            return ParseWord();
        case TokenType::Symbol:
            // The opening symbol chooses the container; '{' reads hex bytes up to the closing
            // brace.
            if (token.Is('['))
                return ParseSet();
            if (token.Is('('))
                return ParseList(depth);
            if (token.Is('<'))
                return ParseCollection(depth);
            if (token.Is('{'))
                return Value::Binary(lexer_.TakeBinary());
            [[fallthrough]];
        default:
            Fail("expected a value");
    }
}

Value TextParser::ParseWord() {
    const Token word = lexer_.Take();
    // Only a '(' with no blank before it makes a cast: "Int32(5)" is a cast, while in "Int32 ("
    // the word stays an identifier.
    if (lexer_.Current().Is('(') && lexer_.Current().glued)
        return ParseCast(word.text);
    Value value;
    // True, False and nil match in any case; any other word keeps its spelling as an identifier.
    if (word.IsWord("True") || word.IsWord("False"))
        return Value::Bool(word.IsWord("True"));
    if (word.IsWord("nil")) {
        value.kind = ValueKind::vaNil;
        return value;
    }
    return Value::Ident(word.text);
}

Value TextParser::ParseSmallInteger(const std::string& what) {
    const Token at = lexer_.Current();
    // The value is parsed in full and accepted only if its kind compares from vaInt8 to vaInt32. A
    // cast such as Int16(7) passes with its kind kept.
    const Value value = ParseValue(0);
    if (value.kind < ValueKind::vaInt8 || value.kind > ValueKind::vaInt32)
        lexer_.Fail(at, what + " must be an integer from -2147483648 to 2147483647");
    return value;
}

// Kind(value): the forms ObjectToText writes for kinds the customary text cannot tell apart.
Value TextParser::ParseCast(const std::string& cast) {
    // Names match exactly, with case, unlike the keywords.
    static constexpr std::pair<const char*, ValueKind> kCasts[] = {
        {"Int8", ValueKind::vaInt8},
        {"Int16", ValueKind::vaInt16},
        {"Int32", ValueKind::vaInt32},
        {"Int64", ValueKind::vaInt64},
        {"Single", ValueKind::vaSingle},
        {"Double", ValueKind::vaDouble},
        {"Date", ValueKind::vaDate},
        {"Extended", ValueKind::vaExtended},
        {"Currency", ValueKind::vaCurrency},
        {"String", ValueKind::vaString},
        {"LString", ValueKind::vaLString},
        {"WString", ValueKind::vaWString},
        {"UTF8String", ValueKind::vaUTF8String},
        {"Ident", ValueKind::vaIdent},
        {"Null", ValueKind::vaNull},
    };
    const auto found = std::find_if(std::begin(kCasts), std::end(kCasts),
                                    [&](const auto& entry) { return cast == entry.first; });
    if (found == std::end(kCasts))
        Fail("'" + cast + "(' is not a value form");
    lexer_.Take();
    Value value;
    value.kind = found->second;
    const Token at = lexer_.Current();
    // An integer cast needs an integer token. It fails when SmallestIntegerKind of the number
    // ranks above the named kind.
    if (value.IsInteger()) {
        if (at.type != TokenType::Integer)
            Fail("expected an integer");
        value.integer = IntegerOf(lexer_.Take());
        if (SmallestIntegerKind(value.integer) > value.kind)
            lexer_.Fail(at, "integer " + at.text + " does not fit " + cast);
    } else if (RealSize(value.kind) != 0) {
        // A floating kind takes either its raw bytes in braces, exactly RealSize long, or a
        // decimal that is then encoded. In both cases real is decoded from the bytes.
        if (at.Is('{')) {
            value.real_bytes = lexer_.TakeBinary();
            if (value.real_bytes.size() != RealSize(value.kind))
                lexer_.Fail(at, cast + " takes " + std::to_string(RealSize(value.kind)) + " bytes");
        } else {
            const auto real = at.type == TokenType::Integer || at.type == TokenType::Real
                                  ? ParseReal(lexer_.Take().text)
                                  : std::nullopt;
            if (!real)
                lexer_.Fail(at, "expected a number");
            value.real_bytes = EncodeReal(value.kind, *real);
        }
        value.real = DecodeReal(value.kind, value.real_bytes);
    } else if (value.kind == ValueKind::vaCurrency) {
        // Currency reads the token's own text, so Currency(1.25) keeps 12500 units exactly instead
        // of passing through a binary real.
        const auto units = at.type == TokenType::Integer || at.type == TokenType::Real
                               ? ParseCurrency(lexer_.Take().text)
                               : std::nullopt;
        if (!units)
            lexer_.Fail(at, "expected a currency amount with at most four decimals");
        value.integer = *units;
    } else if (value.kind != ValueKind::vaNull) {
        SetText(value, ParseString(), at);
    }
    Expect(')', "after " + cast + "(...");
    return value;
}

void TextParser::SetText(Value& value, const StringLiteral& literal, const Token& at) {
    // The UTF-8 form comes from the units when the literal holds raw text or a #n above 255.
    // Otherwise it comes from the bytes unchanged.
    const std::string utf8 =
        literal.HasCharacters() ? text::Utf16ToUtf8(literal.units) : literal.bytes;
    switch (value.kind) {
        case ValueKind::vaWString:
            value.wide = literal.units;
            return;
        case ValueKind::vaUTF8String:
            value.text = utf8;
            return;
        case ValueKind::vaIdent:
            value.text = utf8;
            // The 255-byte limit applies to the UTF-8 form.
            if (value.text.size() > 255)
                lexer_.Fail(at, "an identifier holds at most 255 bytes");
            return;
        default:  // vaString, vaLString: bytes of the code page, written as #n
            // Raw code-page text passes here, since its bytes are the code page's. Raw UTF-8 and a
            // #n above 255 do not fit a byte.
            if (literal.raw_utf8 || literal.beyond_byte)
                lexer_.Fail(at, "String and LString hold bytes: write them as #0 to #255");
            if (value.kind == ValueKind::vaString && literal.bytes.size() > 255)
                lexer_.Fail(at, "a String holds at most 255 bytes");
            value.text = literal.bytes;
            return;
    }
}

StringLiteral TextParser::ParseString() {
    if (lexer_.Current().type != TokenType::String)
        Fail("expected a string");
    StringLiteral literal = lexer_.Take().literal;
    // Parts joined with '+', as the writer splits long text, are appended into one literal; each
    // '+' must be followed by a string.
    while (lexer_.Current().Is('+')) {
        lexer_.Take();
        if (lexer_.Current().type != TokenType::String)
            Fail("expected a string after '+'");
        literal.Append(lexer_.Take().literal);
    }
    return literal;
}

Value TextParser::ParseSet() {
    Value value;
    value.kind = ValueKind::vaSet;
    lexer_.Take();
    // Members are comma-separated identifiers: "[]" and "[fsBold, fsItalic]" pass, while "[a b]"
    // and "[a,]" fail.
    while (!lexer_.Current().Is(']')) {
        if (!value.members.empty())
            Expect(',', "between set members");
        value.members.push_back(Identifier("a set member"));
    }
    lexer_.Take();
    return value;
}

Value TextParser::ParseList(int depth) {
    Value value;
    value.kind = ValueKind::vaList;
    lexer_.Take();
    // List elements have no separators; each is parsed one level deeper.
    while (!lexer_.Current().Is(')')) {
        const Token at = lexer_.Current();
        value.list.push_back(ParseValue(depth + 1));
        // As the error text says, a Null inside a list would end the list in the stream, so it is
        // refused here.
        if (value.list.back().kind == ValueKind::vaNull)
            lexer_.Fail(at, "Null() would end the list in a stream");
    }
    lexer_.Take();
    return value;
}

Value TextParser::ParseCollection(int depth) {
    Value value;
    value.kind = ValueKind::vaCollection;
    lexer_.Take();
    // Each item is 'item', an optional [index], its properties and 'end'; the closing '>' ends the
    // collection.
    while (!lexer_.Current().Is('>')) {
        if (!lexer_.Current().IsWord("item"))
            Fail("expected 'item' or '>'");
        lexer_.Take();
        CollectionItem item;
        if (lexer_.Current().Is('[')) {
            lexer_.Take();
            const Value index = ParseSmallInteger("item index");
            item.index = index.integer;
            item.index_kind = index.kind;
            Expect(']', "after the item index");
        }
        item.properties = ParseProperties(depth + 1);
        // ParseProperties also stops at 'object', 'inherited' or 'inline', and none of these is
        // allowed inside an item.
        if (!lexer_.Current().IsWord("end"))
            Fail("expected a property or 'end'");
        lexer_.Take();
        value.items.push_back(std::move(item));
    }
    lexer_.Take();
    return value;
}

}  // namespace

Object TextToObject(std::string_view text, std::string_view codepage,
                    std::vector<TextFormWarning>* warnings) {
    // A fresh parser and lexer for each call.
    return TextParser(text, codepage, warnings).Root();
}

}  // namespace launcher::skin
