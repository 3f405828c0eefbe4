#include "core/update/digest.hpp"

namespace launcher::update {

namespace {

// The value of each byte as a hexadecimal digit of either case; -1 for any other byte. A
// manifest holds thousands of digests: a table read is cheaper than a chain of comparisons.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i)
        values['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = static_cast<std::int8_t>(10 + i);
        values['A' + i] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}();

}  // namespace

std::string HexOf(const Digest& digest) {
    std::string text;
    text.reserve(2 * digest.size());
    AppendHex(text, digest);
    return text;
}

void AppendHex(std::string& text, const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t at = text.size();
    text.resize(at + 2 * digest.size());
    char* out = text.data() + at;
    for (const std::uint8_t byte : digest) {
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 0x0F];
    }
}

std::optional<Digest> DigestFromHex(std::string_view text) {
    Digest digest;
    if (text.size() != 2 * digest.size())
        return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = kHexValues[static_cast<unsigned char>(text[2 * i])];
        const int low = kHexValues[static_cast<unsigned char>(text[2 * i + 1])];
        if ((high | low) < 0)
            return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return digest;
}

}  // namespace launcher::update
