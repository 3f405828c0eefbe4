/*
 * Keeps an INI file as a list of parsed lines, each with its raw bytes in the file's code page,
 * its kind and, for sections and keys, a UTF-8 name folded to ASCII lower case. The constructor
 * splits the text into lines, and ParseLine classifies each one once. Lookups go through
 * FindSection, which returns the first matching header, then FindKey, which searches up to
 * SectionEnd. Reads convert the value to UTF-8. WriteString either rewrites a key line after its
 * '=' or inserts new lines, and AnsiText joins the raw lines back together.
 */
#include "core/settings/ini_document.hpp"

#include <charconv>

#include "core/text/encoding.hpp"

namespace launcher::settings {

namespace {

bool IsBlank(char c) {
    // '\n' never reaches here, because lines are already split on it; '\r' is included so stray
    // carriage returns count as blank.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// UTF-8 multi-byte sequences use only bytes above 0x7F, so folding ASCII is safe here, while
// folding the code page's bytes would not be (GBK trail bytes include ASCII letters).
std::string FoldCase(std::string_view utf8) {
    std::string out(utf8);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view StripQuotes(std::string_view value) {
    // Only a matching pair is removed: "'a'" gives a, while "'a\"" and a lone quote are kept as
    // they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string WithoutLineBreaks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

}  // namespace

IniDocument::IniDocument(std::string_view ansi_text, std::string codepage)
    : codepage_(std::move(codepage)) {
    // A final line without '\n' is still kept, and a trailing '\n' adds no empty line: "a\n" gives
    // the single line "a".
    while (!ansi_text.empty()) {
        const std::size_t end = ansi_text.find('\n');
        std::string_view raw = ansi_text.substr(0, end);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        lines_.push_back(ParseLine(std::string(raw)));
        ansi_text.remove_prefix(end == std::string_view::npos ? ansi_text.size() : end + 1);
    }
}

IniDocument::Line IniDocument::ParseLine(std::string raw) const {
    Line line;
    const std::string_view text = Trim(raw);
    // The section test uses the trimmed text, so indented headers count too.
    if (!text.empty() && text.front() == '[') {
        const std::string_view inner = text.substr(1, text.find(']') - 1);
        line.kind = Line::Kind::kSection;
        line.name = FoldCase(text::AnsiToUtf8(Trim(inner), codepage_));
    } else if (const std::size_t eq = raw.find('=');
               !text.empty() && text.front() != ';' && eq != std::string::npos) {
        line.kind = Line::Kind::kKey;
        line.name =
            FoldCase(text::AnsiToUtf8(Trim(std::string_view(raw).substr(0, eq)), codepage_));
        line.value_offset = eq + 1;
    }
    line.raw = std::move(raw);
    return line;
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view section) const {
    // The stored names are already folded UTF-8, so folding the wanted name makes the comparison
    // ignore ASCII case only.
    const std::string wanted = FoldCase(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::kSection && lines_[i].name == wanted)
            return i;
    }
    return std::nullopt;
}

std::size_t IniDocument::SectionEnd(std::size_t section_line) const {
    std::size_t i = section_line + 1;
    // A section runs up to the next header or the end of the document; a later header with the
    // same name is never searched.
    while (i < lines_.size() && lines_[i].kind != Line::Kind::kSection)
        ++i;
    return i;
}

std::optional<std::size_t> IniDocument::FindKey(std::size_t section_line,
                                                std::string_view key) const {
    const std::string wanted = FoldCase(key);
    const std::size_t end = SectionEnd(section_line);
    for (std::size_t i = section_line + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::kKey && lines_[i].name == wanted)
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    const auto section_line = FindSection(section);
    if (!section_line)
        return std::nullopt;
    const auto key_line = FindKey(*section_line, key);
    if (!key_line)
        return std::nullopt;
    const Line& line = lines_[*key_line];
    const std::string_view value = std::string_view(line.raw).substr(line.value_offset);
    // Trimming happens before quote stripping, so spaces inside the quotes survive: " ' a ' "
    // reads as " a ".
    return text::AnsiToUtf8(StripQuotes(Trim(value)), codepage_);
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
    return Find(section, key).value_or(std::string(fallback));
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
    const auto value = Find(section, key);
    if (!value)
        return fallback;
    std::string_view digits = *value;
    // from_chars does not accept a leading '+', so it is removed here: "+12" reads as 12. "+-3"
    // keeps its '+', fails to parse and gives the fallback.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    std::int32_t result = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    // Trailing text ("12ab") and values out of 32-bit range both give the fallback.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return fallback;
    }
    return result;
}

bool IniDocument::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any non-zero integer is true; text that is not a number gives the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    const std::string ansi_key = text::Utf8ToAnsi(WithoutLineBreaks(key), codepage_);
    const std::string ansi_value = text::Utf8ToAnsi(WithoutLineBreaks(value), codepage_);
    auto section_line = FindSection(section);
    if (!section_line) {
        lines_.push_back(
            ParseLine("[" + text::Utf8ToAnsi(WithoutLineBreaks(section), codepage_) + "]"));
        section_line = lines_.size() - 1;
    }
    if (const auto key_line = FindKey(*section_line, key)) {
        Line& line = lines_[*key_line];
        // Everything after the '=' is replaced, including any spacing: "Key = old" becomes "Key
        // =new", which still reads back as "new" because Find trims.
        line.raw = line.raw.substr(0, line.value_offset) + ansi_value;
        return;
    }
    // After the section's last non-blank line, so blank separators stay between sections.
    std::size_t insert_at = SectionEnd(*section_line);
    while (insert_at > *section_line + 1 && Trim(lines_[insert_at - 1].raw).empty())
        --insert_at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                  ParseLine(ansi_key + "=" + ansi_value));
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniDocument::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniDocument::AnsiText() const {
    std::string out;
    for (const Line& line : lines_)
        out += line.raw + "\r\n";
    return out;
}

}  // namespace launcher::settings
