#pragma once
// Tokens of the text form, with their line and column for error messages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/skin/component_stream.hpp"

namespace launcher::skin {

// A string literal: its bytes (raw text and #n up to 255) and its UTF-16 units. Raw text of a
// form that is not UTF-8 throughout is taken as bytes of the code page (legacy forms are saved
// so), and its units are those bytes decoded.
struct StringLiteral {
    std::string bytes;
    std::u16string units;
    bool raw_utf8 = false;      // raw non-ASCII text in UTF-8
    bool raw_codepage = false;  // raw non-ASCII text in the code page
    bool high_escape = false;   // a #n from 128 to 255: a character, as in Unicode-era forms
    bool beyond_byte = false;   // a #n above 255

    void Append(const StringLiteral& other);
    // A plain literal is a wide string: its characters are not all the bytes of the code page.
    bool IsWide() const { return raw_utf8 || high_escape || beyond_byte; }
    // Its text is more than its bytes: raw text or a #n above 255.
    bool HasCharacters() const { return raw_utf8 || raw_codepage || beyond_byte; }
};

enum class TokenType { End, Identifier, Integer, Real, String, Symbol };

struct Token {
    TokenType type = TokenType::End;
    std::string text;  // identifier, number or symbol as written
    StringLiteral literal;
    int line = 1;
    int column = 1;
    bool glued = false;  // no blank before it: "Int32(" is a cast, "a (" two values of a list

    bool Is(char symbol) const { return type == TokenType::Symbol && text[0] == symbol; }
    bool IsWord(std::string_view word) const;  // identifier, case-insensitive
};

class TextLexer {
  public:
    // `codepage` decodes quoted text that is not UTF-8; `warnings`, when given, collects what
    // it cannot show.
    TextLexer(std::string_view text, std::string_view codepage,
              std::vector<TextFormWarning>* warnings);

    const Token& Current() const { return current_; }
    Token Take();  // the current token; the next one becomes current
    // After a current '{': hex digits up to the closing '}', which is consumed.
    Bytes TakeBinary();
    [[noreturn]] void Fail(const Token& at, const std::string& message) const;

  private:
    void Advance();
    void SkipSpace();
    char Peek(std::size_t ahead = 0) const;
    void Step();
    void LexNumber(Token& token);
    void LexIdentifier(Token& token);
    void LexString(Token& token);
    void LexQuoted(StringLiteral& literal);
    void LexEscape(StringLiteral& literal);

    std::string_view text_;
    std::string codepage_;
    std::vector<TextFormWarning>* warnings_;
    bool utf8_form_ = true;  // the whole text is UTF-8: quoted non-ASCII text is UTF-8
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
    Token current_;
};

}  // namespace launcher::skin
