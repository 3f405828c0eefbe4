/*
 * Splits the text form of a skin into tokens one at a time: the constructor lexes the first token
 * into current_, and Take returns it while lexing the next. The first character picks the kind:
 * number, identifier, string or symbol. A string joins quoted runs and # escapes into one
 * StringLiteral that keeps both bytes and UTF-16 units and flags where non-ASCII came from.
 * TakeBinary reads brace data raw, since hex digits would otherwise lex as numbers and words.
 * Errors throw TextFormError with the token's line and column.
 */
#include "core/skin/text_lexer.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/text/encoding.hpp"

namespace launcher::skin {

namespace {

// Bytes at or above 0x80 start words, so names in UTF-8 or a code page lex as identifiers.
bool IsWordStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

// Dots belong to words, so a dotted name such as Font.Style is one identifier.
bool IsWordChar(char c) {
    return IsWordStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.';
}

using text::HexDigit;

}  // namespace

// Joins the parts of a string such as 'a'#13'b': text concatenates, and each origin flag stays set
// once any part had it.
void StringLiteral::Append(const StringLiteral& other) {
    bytes += other.bytes;
    units += other.units;
    raw_utf8 = raw_utf8 || other.raw_utf8;
    raw_codepage = raw_codepage || other.raw_codepage;
    high_escape = high_escape || other.high_escape;
    beyond_byte = beyond_byte || other.beyond_byte;
}

// Compares without regard to case; a token of any other type never matches.
bool Token::IsWord(std::string_view word) const {
    if (type != TokenType::Identifier || text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

TextFormError::TextFormError(const std::string& message, int line_number, int column_number)
    : FormatError("line " + std::to_string(line_number) + ", column " +
                  std::to_string(column_number) + ": " + message),
      line(line_number),
      column(column_number),
      reason(message) {}

TextLexer::TextLexer(std::string_view text, std::string_view codepage,
                     std::vector<TextFormWarning>* warnings)
    : text_(text), codepage_(codepage), warnings_(warnings) {
    // Editors on Windows start UTF-8 files with a byte order mark.
    if (text_.starts_with("\xEF\xBB\xBF"))
        text_.remove_prefix(3);
    // A form is saved in one encoding: GBK text holds byte pairs that are also valid UTF-8
    // ("状态" is D7 B4 CC AC), so only a form that is UTF-8 throughout has UTF-8 in its quotes.
    utf8_form_ = text::Utf16ToUtf8(text::Utf8ToUtf16(text_)) == text_;
    // Lexes the first token so current_ is ready before any Take.
    Advance();
}

void TextLexer::Fail(const Token& at, const std::string& message) const {
    throw TextFormError(message, at.line, at.column);
}

char TextLexer::Peek(std::size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
}

// Reads text_[pos_] unchecked, so each caller first makes sure a character is there.
void TextLexer::Step() {
    const char c = text_[pos_++];
    if (c == '\n') {
        ++line_;
        column_ = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++column_;  // columns count characters, not the bytes of UTF-8
    }
}

void TextLexer::SkipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(Peek())))
        Step();
}

Token TextLexer::Take() {
    Token token = std::move(current_);
    Advance();
    return token;
}

// glued is set when SkipSpace moved nothing, i.e. no space came before the token. At the end of
// the text current_ stays a default Token with only its position.
void TextLexer::Advance() {
    const std::size_t end_of_previous = pos_;
    SkipSpace();
    current_ = Token{};
    current_.glued = pos_ == end_of_previous;
    current_.line = line_;
    current_.column = column_;
    if (pos_ >= text_.size())
        return;
    const char c = Peek();
    // A minus starts a number only when a digit or $ follows it: -5 and -$FF are numbers, and a
    // lone minus is an unexpected character.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
        (c == '-' && (std::isdigit(static_cast<unsigned char>(Peek(1))) || Peek(1) == '$')))
        return LexNumber(current_);
    if (IsWordStart(c))
        return LexIdentifier(current_);
    if (c == '\'' || c == '#')
        return LexString(current_);
    if (std::string_view("=:[](){}<>,+").find(c) == std::string_view::npos)
        Fail(current_, std::string("unexpected character '") + c + "'");
    current_.type = TokenType::Symbol;
    current_.text = std::string(1, c);
    Step();
}

// After $ only hex digits are taken, never a fraction or exponent. A decimal number becomes Real
// on a dot followed by a digit, or on an exponent with digits. Example: 1.5e3 is Real, while in
// "1." the dot is not taken and the number then fails as malformed.
void TextLexer::LexNumber(Token& token) {
    const std::size_t start = pos_;
    token.type = TokenType::Integer;
    if (Peek() == '-')
        Step();
    if (Peek() == '$') {
        Step();
        while (HexDigit(Peek()) >= 0)
            Step();
    } else {
        while (std::isdigit(static_cast<unsigned char>(Peek())))
            Step();
        if (Peek() == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) {
            token.type = TokenType::Real;
            Step();
            while (std::isdigit(static_cast<unsigned char>(Peek())))
                Step();
        }
        if ((Peek() == 'e' || Peek() == 'E') &&
            (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
             ((Peek(1) == '+' || Peek(1) == '-') &&
              std::isdigit(static_cast<unsigned char>(Peek(2)))))) {
            token.type = TokenType::Real;
            // Steps over the e and the next character, which is a digit or a sign.
            Step();
            Step();
            while (std::isdigit(static_cast<unsigned char>(Peek())))
                Step();
        }
    }
    token.text = std::string(text_.substr(start, pos_ - start));
    // A number glued to a letter, digit or dot, as in 12px, is an error rather than two tokens.
    if (IsWordChar(Peek()))
        Fail(token, "malformed number '" + token.text + Peek() + "'");
}

void TextLexer::LexIdentifier(Token& token) {
    const std::size_t start = pos_;
    while (IsWordChar(Peek()))
        Step();
    token.type = TokenType::Identifier;
    token.text = std::string(text_.substr(start, pos_ - start));
}

// Quoted runs and # escapes with nothing between them form one token, as in 'a'#13#10'b'.
void TextLexer::LexString(Token& token) {
    token.type = TokenType::String;
    while (Peek() == '\'' || Peek() == '#') {
        if (Peek() == '\'')
            LexQuoted(token.literal);
        else
            LexEscape(token.literal);
    }
}

// Two quotes in a row stand for one quote, and a string may not cross a line end. Non-ASCII text
// is read as UTF-8 only when the whole form is UTF-8, and from the code page otherwise.
void TextLexer::LexQuoted(StringLiteral& literal) {
    const Token at = Token{TokenType::String, {}, {}, line_, column_};
    Step();
    std::string raw;
    for (;;) {
        if (pos_ >= text_.size() || Peek() == '\n' || Peek() == '\r')
            Fail(at, "string not closed on its line");
        if (Peek() == '\'' && Peek(1) != '\'')
            break;
        if (Peek() == '\'')
            Step();
        raw += Peek();
        Step();
    }
    Step();
    StringLiteral part;
    part.bytes = raw;
    part.units = text::Utf8ToUtf16(raw);
    const bool non_ascii = std::any_of(
        raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    part.raw_utf8 = non_ascii && utf8_form_;
    part.raw_codepage = non_ascii && !part.raw_utf8;
    // A warning is added when the bytes do not survive the round trip through the code page, which
    // shows that characters were lost.
    if (part.raw_codepage) {
        // A form saved in a legacy code page (GBK for Chinese skins): its bytes as they are.
        const std::string utf8 = text::AnsiToUtf8(raw, codepage_);
        part.units = text::Utf8ToUtf16(utf8);
        if (warnings_ && text::Utf8ToAnsi(utf8, codepage_) != raw)
            warnings_->push_back({"the text in quotes is neither UTF-8 nor " + codepage_ +
                                      ": a player sees replacement characters",
                                  at.line, at.column});
    }
    literal.Append(part);
}

// Digits are decimal or $hex. A code above 0xFF goes only into the UTF-16 units, not the bytes.
// Example: #233 adds byte E9 and unit U+00E9 and sets high_escape.
void TextLexer::LexEscape(StringLiteral& literal) {
    const Token at = Token{TokenType::String, {}, {}, line_, column_};
    Step();
    const std::size_t start = pos_;
    const bool hex = Peek() == '$';
    if (hex)
        Step();
    while (hex ? HexDigit(Peek()) >= 0 : std::isdigit(static_cast<unsigned char>(Peek())))
        Step();
    const std::string_view digits =
        text_.substr(start + (hex ? 1 : 0), pos_ - start - (hex ? 1 : 0));
    unsigned code = 0;
    const auto result =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || result.ec != std::errc() || code > 0xFFFF)
        Fail(at, "a character code after '#' must be a number from 0 to 65535");
    literal.units += static_cast<char16_t>(code);
    if (code <= 0xFF)
        literal.bytes += static_cast<char>(code);
    literal.high_escape = literal.high_escape || (code >= 0x80 && code <= 0xFF);
    literal.beyond_byte = literal.beyond_byte || code > 0xFF;
}

// Reads raw text from where the current token ended, skipping whitespace and pairing digits high
// then low, so "A 1" gives byte A1.
Bytes TextLexer::TakeBinary() {
    const Token open = current_;
    Bytes bytes;
    int high = -1;
    for (SkipSpace(); Peek() != '}'; SkipSpace()) {
        const int digit = HexDigit(Peek());
        if (digit < 0)
            Fail(Token{TokenType::End, {}, {}, line_, column_},
                 pos_ >= text_.size() ? "binary data not closed with '}'"
                                      : "binary data holds a character that is not hexadecimal");
        Step();
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0)
        Fail(open, "binary data has an odd number of hexadecimal digits");
    // Steps over the closing brace, then lexes the next token into current_.
    Step();
    Advance();
    return bytes;
}

}  // namespace launcher::skin
