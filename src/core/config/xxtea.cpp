/*
 * Enciphers data with XXTEA and writes the result, after a fixed tag, through ReplaceFile.
 * XxteaEncrypt packs the data into little-endian words and appends a length word. Encipher then
 * mixes those words in place with the four key words, and the words are written back as
 * little-endian bytes.
 */
#include "core/config/xxtea.hpp"

#include "core/common/replace_file.hpp"

#include <fstream>
#include <vector>

#include "core/common/error.hpp"

namespace launcher::config {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr std::string_view kEnvTag = "4meJnPyl";

// Each byte goes into word i / 4 at bit 8 * (i % 4), so 5 bytes make 2 words; min_words pads the
// result with zero words.
std::vector<std::uint32_t> ToWords(ByteView bytes, std::size_t min_words) {
    std::vector<std::uint32_t> words(std::max((bytes.size() + 3) / 4, min_words), 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        words[i / 4] |= static_cast<std::uint32_t>(bytes[i]) << (8 * (i % 4));
    }
    return words;
}

void Encipher(std::vector<std::uint32_t>& v, const std::vector<std::uint32_t>& k) {
    const std::size_t n = v.size();
    std::uint32_t sum = 0;
    std::uint32_t z = v[n - 1];
    // With 5 data bytes n = 3 (two words plus the length word), giving 6 + 52 / 3 = 23 rounds; the
    // length word keeps n at 2 or more, so v[n - 1] and the modulo are valid.
    for (std::size_t rounds = 6 + 52 / n; rounds > 0; --rounds) {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        for (std::size_t p = 0; p < n; ++p) {
            const std::uint32_t y = v[(p + 1) % n];
            const std::uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                     ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
            z = v[p] += mx;
        }
    }
}

}  // namespace

Bytes XxteaEncrypt(ByteView data, ByteView key) {
    if (data.empty())
        return {};
    std::vector<std::uint32_t> words = ToWords(data, 0);
    words.push_back(static_cast<std::uint32_t>(data.size()));
    // At most 16 key bytes and at least 4 words give exactly four key words, so k[(p & 3) ^ e]
    // always indexes one of them.
    std::vector<std::uint32_t> key_words =
        ToWords(key.first(std::min<std::size_t>(key.size(), 16)), 4);
    Encipher(words, key_words);
    Bytes out(words.size() * 4);
    ByteWriter writer(out);
    for (std::size_t i = 0; i < words.size(); ++i)
        writer.U32(i * 4, words[i]);
    return out;
}

void WriteEncryptedFile(const std::string& path, std::string_view json_text, std::string_view key) {
    const Bytes cipher = XxteaEncrypt(ToBytes(json_text), ToBytes(key));
    ReplaceFile(path, {kEnvTag, std::string_view(reinterpret_cast<const char*>(cipher.data()),
                                                 cipher.size())});
}

}  // namespace launcher::config
