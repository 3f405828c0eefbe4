#pragma once
// A pull reader of JSON text that builds no tree: the caller walks the document, taking each
// value as it comes or skipping it. Reading a large manifest this way costs a fraction of
// building a DOM first and copying out of it. Strict JSON (RFC 8259); every fault throws
// FormatError with the offset where it was found; no input reads out of bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

class JsonCursor {
  public:
    enum class Kind { kObject, kArray, kString, kNumber, kLiteral };

    explicit JsonCursor(std::string_view text) : text_(text) {}

    // What the next value is, without taking it.
    Kind Peek();

    // Takes an object: `member(key)` is called for each member and must take its value.
    template <class Member>
    void Object(Member&& member) {
        Open('{');
        if (Close('}'))
            return;
        std::string scratch;
        do {
            const std::string_view key = String(scratch);
            Expect(':');
            member(key);
        } while (NextItem('}'));
    }

    // Takes an array: `item()` is called for each element and must take it.
    template <class Item>
    void Array(Item&& item) {
        Open('[');
        if (Close(']'))
            return;
        do {
            item();
        } while (NextItem(']'));
    }

    std::string String();
    // The same, viewed in the text when it holds no escape (most do), else decoded into
    // `scratch`; valid while both are.
    std::string_view String(std::string& scratch);
    // An integer without fraction or exponent; throws when it is outside int64.
    std::int64_t WholeNumber();
    // Takes any value.
    void Skip();
    // Takes any value and gives its text as the document spells it.
    std::string_view Raw();
    // Only white space may follow the document.
    void End();

  private:
    [[noreturn]] void Fail(const std::string& what) const;
    void SkipSpace();
    void Expect(char c);
    void Open(char bracket);
    bool Close(char bracket);
    bool NextItem(char bracket);
    void Enter();
    void Leave() { --depth_; }
    void Number();
    void Literal();
    std::uint32_t HexQuad();
    void PlainRun();
    void RestOfString(std::string& out);
    void Escape(std::string& out);
    void Utf8(std::string& out);

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

}  // namespace launcher
