#pragma once
// Text encodings. Inside the core, text is UTF-8 in std::string; it becomes UTF-16 or the
// system ANSI code page (the profile's, CP936 by default) only where a record, a cipher or a
// peer asks for that form.

#include <string>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::text {

// Invalid input sequences become U+FFFD; conversion never fails.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Whether `bytes` is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// UTF-16 little-endian code units as bytes, and back (an odd final byte is dropped).
Bytes Utf16LeBytes(std::u16string_view utf16);
std::u16string Utf16FromLeBytes(ByteView bytes);

// The system ANSI code page. Characters the code page lacks become '?', as the Windows
// conversion does by default; bytes that are not valid in the code page become U+FFFD.
// Throws SettingError for a code page name the system does not know.
std::string Utf8ToAnsi(std::string_view utf8, std::string_view codepage);
std::string AnsiToUtf8(std::string_view ansi, std::string_view codepage);

// Appends the UTF-8 bytes of one code point (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t cp);

// The value of one hexadecimal digit in either letter case; -1 for any other character.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace launcher::text
