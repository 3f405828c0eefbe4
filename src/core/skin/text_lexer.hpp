#pragma once
// Tokens of the text form, with their line and column for error messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/skin/component_stream.hpp"

namespace launcher::skin {

// A string literal: its bytes (raw text and #n up to 255) and its UTF-16 units. `wide` when it
// holds raw non-ASCII text or a #n above 255, so the bytes do not say it all.
struct StringLiteral {
    std::string bytes;
    std::u16string units;
    bool wide = false;

    void Append(const StringLiteral& other);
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
    explicit TextLexer(std::string_view text);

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
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
    Token current_;
};

}  // namespace launcher::skin
