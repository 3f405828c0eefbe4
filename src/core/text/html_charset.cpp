/*
 * Finds a character set name in a Content-Type value or near the start of an HTML page. Both entry
 * points lower-case a copy of their input byte by byte, so positions in the copy match the
 * original. They then search the copy for "charset" and hand that spot to NameAfter, which reads
 * the name that follows.
 */
#include "core/text/html_charset.hpp"

#include <algorithm>

namespace launcher::text {

namespace {

// A longer run of name characters is not taken as a name.
constexpr std::size_t kMaxNameLength = 40;

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Character set names are ASCII tokens such as "gb2312", "iso-8859-1" or "x-mac-roman".
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// Only A-Z change, so the copy keeps the input's length and every offset.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return AsciiLower(c); });
    return lower;
}

// The name after "charset" at `at` in `text` (a lower-cased copy of `original`): an optional
// space and '=', an optional quote, then the name. Empty when malformed.
std::string NameAfter(std::string_view original, std::string_view text, std::size_t at) {
    std::size_t i = at + std::string_view("charset").size();
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i >= text.size() || text[i] != '=')
        return {};
    ++i;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '"' || text[i] == '\''))
        ++i;
    std::size_t end = i;
    // Stops one past the limit: a 41-character run ends the loop with end - i = 41 and yields
    // empty. An empty name, as in "charset=;", is returned as it is.
    while (end < text.size() && end - i <= kMaxNameLength && IsNameCharacter(text[end]))
        ++end;
    if (end - i > kMaxNameLength)
        return {};
    return std::string(original.substr(i, end - i));
}

}  // namespace

std::string CharsetParameter(std::string_view content_type) {
    const std::string lower = AsciiLower(content_type);
    // Only the first "charset" counts; if it is malformed, nothing later is tried.
    const std::size_t at = lower.find("charset");
    return at == std::string::npos ? std::string() : NameAfter(content_type, lower, at);
}

std::string MetaCharset(std::string_view page) {
    const std::string head = AsciiLower(page.substr(0, kMetaCharsetScanBytes));
    const std::string_view view(head);
    for (std::size_t tag = view.find("<meta"); tag != std::string_view::npos;
         tag = view.find("<meta", tag + 1)) {
        const std::size_t after = tag + std::string_view("<meta").size();
        if (after < view.size() && !IsSpace(view[after]) && view[after] != '/')
            continue;  // another tag, such as <metadata>
        // Looks only as far as the tag's closing '>', or the end of the scanned bytes when there
        // is none, so a charset in later text is not tied to this tag.
        const std::string_view inside = view.substr(after, view.find('>', after) - after);
        const std::size_t at = inside.find("charset");
        if (at == std::string_view::npos)
            continue;
        // Passing the lower-cased view as both arguments returns the name in lower case.
        const std::string name = NameAfter(inside, inside, at);
        if (name.empty())
            continue;
        return name.starts_with("utf-16") ? "utf-8" : name;
    }
    return {};
}

}  // namespace launcher::text
