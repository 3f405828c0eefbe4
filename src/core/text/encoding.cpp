/*
 * Converts text between UTF-8, UTF-16 and named code pages. The UTF-8 and UTF-16 conversions are
 * done by hand: NextCodePoint decodes one sequence at a time and turns each bad byte into U+FFFD,
 * and AppendUtf8 encodes. Code pages go through iconv. OpenIconv opens a converter that is closed
 * when its handle leaves scope, and Convert runs it over as much input as it can. The two
 * code-page functions loop on Convert, replace the sequence it stops at, and reset the converter's
 * shift state before going on.
 */
#include "core/text/encoding.hpp"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace launcher::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `pos`; advances `pos` past it (by one byte when invalid).
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07;
    } else {
        ++pos;
        return kReplacement;
    }
    // Fewer bytes remain than the sequence needs. For example, a lead 0xE2 with only one byte
    // after it leaves size - pos = 2, which is not more than extra = 2.
    if (s.size() - pos <= static_cast<std::size_t>(extra)) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // These are the smallest values each length may carry, so a shorter form counts as overlong.
    // C0 80 decodes to 0, which is below kMin[1] = 0x80, so it gives U+FFFD. Surrogate values and
    // anything past U+10FFFF are refused as well.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += extra + 1;
    return cp;
}

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Iconv = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Iconv OpenIconv(std::string_view to, std::string_view from) {
    iconv_t cd = iconv_open(std::string(to).c_str(), std::string(from).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Names whichever side is not UTF-8, which is the code page the caller supplied.
        throw SettingError("unknown code page: " + std::string(from == "UTF-8" ? to : from));
    }
    return Iconv(cd);
}

// Converts as much of `in` as possible; returns false on an invalid or unmappable sequence,
// leaving `in` at it.
bool Convert(iconv_t cd, std::string_view& in, std::string& out) {
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char buffer[256];
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        // iconv advances src, left, dst and room itself. E2BIG only means the 256-byte buffer
        // filled, so what was written is kept and the loop goes on.
        const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            in = std::string_view(src, left);
            return false;
        }
    }
    in = {};
    return true;
}

}  // namespace

// Encodes by range. U+00E9 is below 0x800, so it becomes 0xC0 | 3 = C3 followed by 0x80 | 0x29 =
// A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each UTF-8 byte yields at most one code unit (four bytes give two), so the input size is an
    // upper bound.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, pos);
        if (cp >= 0x10000) {
            // Code points above U+FFFF split into a surrogate pair; U+1F600 gives D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Invalid sequences become U+FFFD on the way to UTF-16, so a round trip shows them.
bool IsValidUtf8(std::string_view bytes) {
    return Utf16ToUtf8(Utf8ToUtf16(bytes)) == bytes;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        const bool high = cp >= 0xD800 && cp <= 0xDBFF;
        // Only a high surrogate followed by a low one joins: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600. Any other surrogate unit becomes U+FFFD.
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

Bytes Utf16LeBytes(std::u16string_view utf16) {
    Bytes out;
    out.reserve(utf16.size() * 2);
    for (char16_t unit : utf16) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

std::u16string Utf16FromLeBytes(ByteView bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, std::string_view codepage) {
    const Iconv cd = OpenIconv(codepage, "UTF-8");
    std::string out;
    std::string_view rest = utf8;
    // Each failure marks one spot. The whole code point there, or one bad byte, is replaced by a
    // single '?'. The iconv call with null arguments resets the converter's shift state before the
    // next run.
    while (!Convert(cd.get(), rest, out)) {
        out += '?';
        std::size_t skip = 0;
        NextCodePoint(rest, skip);
        rest.remove_prefix(skip);
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi, std::string_view codepage) {
    const Iconv cd = OpenIconv("UTF-8", codepage);
    std::string out;
    std::string_view rest = ansi;
    while (!Convert(cd.get(), rest, out)) {
        AppendUtf8(out, kReplacement);
        // A byte the code page rejects is skipped on its own and stands as one U+FFFD.
        rest.remove_prefix(1);
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace launcher::text
