/*
 * Writes and reads length-prefixed ANSI text fields. PutAnsiField converts UTF-8 one character at
 * a time so the cut falls between characters, then stores the byte count and the bytes;
 * ReadAnsiField reverses this.
 */
#include "core/launch/ansi_field.hpp"

#include <algorithm>

#include "core/text/encoding.hpp"

namespace launcher::launch {

namespace {

std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

void PutAnsiField(ByteWriter& out, std::size_t offset, std::size_t max, std::string_view utf8,
                  std::string_view codepage) {
    std::string ansi;
    for (std::size_t pos = 0; pos < utf8.size();) {
        // The lead byte gives the sequence length; stray continuation bytes count as one, and the
        // length is clipped to the bytes remaining.
        const std::size_t length =
            std::min(Utf8SequenceLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
        const std::string character = text::Utf8ToAnsi(utf8.substr(pos, length), codepage);
        // The first character that does not fit ends the text, even if a later, shorter one would
        // fit.
        if (ansi.size() + character.size() > max)
            break;
        ansi += character;
        pos += length;
    }
    out.U8(offset, static_cast<std::uint8_t>(ansi.size()));
    out.Put(offset + 1, ToBytes(ansi));
}

std::string ReadAnsiField(const ByteReader& in, std::size_t offset, std::size_t max,
                          std::string_view codepage) {
    const std::size_t length = std::min<std::size_t>(in.U8(offset), max);
    return text::AnsiToUtf8(ToString(in.Slice(offset + 1, length)), codepage);
}

}  // namespace launcher::launch
