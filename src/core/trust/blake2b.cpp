/*
 * Computes a BLAKE2b digest of a whole message in one call. Blake2b seeds the chain words from kIv
 * together with the output length. It feeds every 128-byte block but the last to Compress
 * unflagged, then the zero-padded last block with the final flag, and writes the chain words out
 * little-endian. Compress loads a block as sixteen little-endian words and runs one round of eight
 * Mix calls for each row of kSigma.
 */
#include "core/trust/blake2b.hpp"

#include <array>
#include <cstdint>

namespace launcher::trust {

namespace {

constexpr std::array<std::uint64_t, 8> kIv = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
    0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// Each row sets the order in which the sixteen message words enter one round, so twelve rows give
// twelve rounds.
constexpr std::uint8_t kSigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3}};

// n is only ever 32, 24, 16 or 63 here, so neither shift is by 64.
std::uint64_t Rotr(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

void Mix(std::array<std::uint64_t, 16>& v, int a, int b, int c, int d, std::uint64_t x,
         std::uint64_t y) {
    v[a] = v[a] + v[b] + x;
    v[d] = Rotr(v[d] ^ v[a], 32);
    v[c] = v[c] + v[d];
    v[b] = Rotr(v[b] ^ v[c], 24);
    v[a] = v[a] + v[b] + y;
    v[d] = Rotr(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = Rotr(v[b] ^ v[c], 63);
}

void Compress(std::array<std::uint64_t, 8>& h, const std::uint8_t* block, std::uint64_t counter,
              bool last) {
    std::array<std::uint64_t, 16> m{};
    for (int i = 0; i < 16; ++i) {
        for (int j = 7; j >= 0; --j) m[i] = (m[i] << 8) | block[8 * i + j];
    }
    std::array<std::uint64_t, 16> v{};
    for (int i = 0; i < 8; ++i) {
        v[i] = h[i];
        v[i + 8] = kIv[i];
    }
    // counter is the number of message bytes fed so far, including this block; only its low 64
    // bits are mixed in.
    v[12] ^= counter;
    if (last)
        v[14] = ~v[14];
    for (const auto& s : kSigma) {
        Mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
        Mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
        Mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
        Mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
        Mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
        Mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
        Mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
        Mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
    }
    // Both halves of the working state fold back into the chain value.
    for (int i = 0; i < 8; ++i) h[i] ^= v[i] ^ v[i + 8];
}

}  // namespace

Bytes Blake2b(ByteView message, std::size_t output_size) {
    if (output_size == 0 || output_size > 64)
        throw CipherError("BLAKE2b output size must be 1 to 64 bytes");
    std::array<std::uint64_t, 8> h = kIv;
    // Puts the output size into the first word, so a 32-byte digest is not the first 32 bytes of
    // the 64-byte one.
    h[0] ^= 0x01010000ULL ^ output_size;
    std::array<std::uint8_t, 128> block{};
    std::size_t offset = 0;
    // The last block (full or partial, empty for an empty message) is compressed with the flag.
    while (message.size() - offset > block.size()) {
        Compress(h, message.data() + offset, offset + block.size(), false);
        offset += block.size();
    }
    std::copy(message.begin() + static_cast<std::ptrdiff_t>(offset), message.end(), block.begin());
    Compress(h, block.data(), message.size(), true);
    Bytes out(output_size);
    for (std::size_t i = 0; i < output_size; ++i)
        out[i] = static_cast<std::uint8_t>(h[i / 8] >> (8 * (i % 8)));
    return out;
}

}  // namespace launcher::trust
