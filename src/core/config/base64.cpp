/*
 * Encodes and decodes standard Base64 through one 64-character alphabet and a 256-entry reverse
 * table built from it at compile time.
 */
#include "core/config/base64.hpp"

#include <array>

#include "core/common/error.hpp"

namespace launcher::config {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

// Every byte outside the alphabet, '=' included, maps to kInvalid, which Base64Decode rejects.
constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}
constexpr std::array<std::uint8_t, 256> kTable = MakeTable();

}  // namespace

std::string Base64Encode(ByteView bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j)
            group = (group << 8) | (j < count ? bytes[i + j] : 0);
        for (std::size_t j = 0; j < 4; ++j) {
            // A group with count input bytes yields count + 1 characters, padded with '=' to four:
            // one byte gives two characters and "==".
            out += j <= count ? kAlphabet[(group >> (18 - 6 * j)) & 0x3F] : '=';
        }
    }
    return out;
}

Bytes Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        throw FormatError("Base64 text length is not a multiple of 4");
    std::size_t padding = 0;
    // At most two trailing '=' are stripped; any other '=' reaches the table as kInvalid, so
    // "Q===" throws.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t pending = 0;
    int bits = 0;
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        const std::uint8_t value = kTable[static_cast<unsigned char>(text[i])];
        if (value == kInvalid) {
            throw FormatError("invalid Base64 character at position " + std::to_string(i));
        }
        pending = (pending << 6) | value;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // A byte is emitted as soon as eight bits are pending, and leftover bits are dropped
            // unchecked, so "QQ==" gives 12 bits and the single byte 0x41.
            out.push_back(static_cast<std::uint8_t>(pending >> bits));
            pending &= (1u << bits) - 1;
        }
    }
    return out;
}

}  // namespace launcher::config
