/*
 * Implements the gate's Base64-style codec: the encoder packs each three bytes into four 6-bit
 * alphabet symbols, and DecodeGroups unpacks groups of four and hands each byte to a sink. The
 * span overload stops storing once its buffer is full and the Bytes overload collects everything.
 * The text functions wrap the byte functions with UTF-8 conversion.
 */
#include "core/gate/text_codec.hpp"

#include <algorithm>

#include "core/text/encoding.hpp"

namespace launcher::gate {

namespace {

constexpr std::uint8_t kPad = GateAlphabet::kPad;

// Calls emit(byte) for every decoded byte, in order.
template <typename Emit>
void DecodeGroups(const GateAlphabet& alphabet, std::string_view text, Emit&& emit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // CR and LF are skipped only here, at the start of a group; inside a group they go through
        // the alphabet like any other character.
        if (text[pos] == '\r' || text[pos] == '\n') {
            ++pos;
            continue;
        }
        const std::size_t available = text.size() - pos;
        if (available == 1)
            return;
        const auto value = [&](std::size_t i) {
            // Positions past the end of the text read as the pad value, so a short final group
            // decodes like one padded with '='.
            return i < available ? alphabet.Value(text[pos + i]) : kPad;
        };
        const std::uint8_t a = value(0), b = value(1), c = value(2), d = value(3);
        emit(static_cast<std::uint8_t>(((a & 63) << 2) | ((b & 48) >> 4)));
        if (c != kPad) {
            emit(static_cast<std::uint8_t>(((b & 15) << 4) | ((c & 60) >> 2)));
            if (d != kPad)
                emit(static_cast<std::uint8_t>(((c & 3) << 6) | (d & 63)));
        }
        pos += 4;
    }
}

}  // namespace

std::string GateEncodeBytes(const GateAlphabet& alphabet, ByteView bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        const std::uint8_t b0 = bytes[i];
        const std::uint8_t b1 = n > 1 ? bytes[i + 1] : 0;
        const std::uint8_t b2 = n > 2 ? bytes[i + 2] : 0;
        // Example: bytes 4D 61 6E give symbol indexes 19, 22, 5 and 46: 4D>>2 = 19, (4D&3)<<4 |
        // 61>>4 = 16|6 = 22, (61&15)<<2 | 6E>>6 = 4|1 = 5, 6E&63 = 46.
        out += alphabet.Symbol(b0 >> 2);
        out += alphabet.Symbol(static_cast<std::uint8_t>(((b0 & 3) << 4) | (b1 >> 4)));
        out += n > 1 ? alphabet.Symbol(static_cast<std::uint8_t>(((b1 & 15) << 2) | (b2 >> 6)))
                     : GateAlphabet::kPadChar;
        out += n > 2 ? alphabet.Symbol(b2 & 63) : GateAlphabet::kPadChar;
    }
    return out;
}

std::size_t GateDecodeBytes(const GateAlphabet& alphabet, std::string_view text,
                            std::span<std::uint8_t> out) {
    std::size_t written = 0;
    DecodeGroups(alphabet, text, [&](std::uint8_t byte) {
        if (written < out.size())
            out[written++] = byte;
    });
    return written;
}

Bytes GateDecodeBytes(const GateAlphabet& alphabet, std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 4 * 3 + 3);
    DecodeGroups(alphabet, text, [&](std::uint8_t byte) { out.push_back(byte); });
    return out;
}

std::string GateEncodeText(const GateAlphabet& alphabet, std::string_view utf8) {
    return GateEncodeBytes(alphabet, ToBytes(utf8));
}

std::string GateDecodeText(const GateAlphabet& alphabet, std::string_view text) {
    // A round trip through UTF-16 replaces every invalid UTF-8 sequence.
    return text::Utf16ToUtf8(text::Utf8ToUtf16(ToString(GateDecodeBytes(alphabet, text))));
}

}  // namespace launcher::gate
