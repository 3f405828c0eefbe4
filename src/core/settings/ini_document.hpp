#pragma once
// An INI document with the lookup rules of the Windows profile functions: section and key
// names compare without regard to ASCII case, the first matching section and key win, values
// are trimmed and lose one pair of enclosing quotes. Lines are kept as the file held them, so a
// save changes only the keys that were written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::settings {

class IniDocument {
  public:
    // `ansi_text` is the file's content in the code page `codepage`; names and values are
    // handed out and taken in UTF-8.
    IniDocument(std::string_view ansi_text, std::string codepage);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // Decimal text with an optional sign that fits in 32 bits; anything else is `fallback`.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    // Read as an integer; non-zero is true.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    // Replaces the key's value in place, or adds the key at the end of its section, or adds the
    // section at the end of the document. Line breaks in `value` are dropped so a value can
    // never start a line of its own.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The document in the code page, lines ending in CR LF.
    std::string AnsiText() const;

  private:
    struct Line {
        enum class Kind { kOther, kSection, kKey };
        Kind kind = Kind::kOther;
        std::string raw;               // bytes as in the file, without the line break
        std::string name;              // section or key name in UTF-8, ASCII lower case
        std::size_t value_offset = 0;  // where a key line's value starts in `raw`
    };

    Line ParseLine(std::string raw) const;
    std::optional<std::size_t> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKey(std::size_t section_line, std::string_view key) const;
    std::size_t SectionEnd(std::size_t section_line) const;

    std::string codepage_;
    std::vector<Line> lines_;
};

}  // namespace launcher::settings
