// OpenSSL gives the Blowfish key schedule and block function; the stream framing (CBC, 8-bit CFB
// for short texts, swapped final blocks for a partial one) is the one the peers use and is ours,
// and so is the CBC decipher, which works on several blocks at once.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "core/config/blowfish.hpp"

#include <openssl/blowfish.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/common/error.hpp"
#include "core/common/ordered_pieces.hpp"
#include "core/config/base64.hpp"
#include "core/text/encoding.hpp"

namespace launcher::config {

namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kMaxRawKey = 56;

using Block = std::array<std::uint8_t, kBlock>;

std::uint32_t LoadWord(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void StoreWord(std::uint32_t word, std::uint8_t* bytes) {
    bytes[0] = static_cast<std::uint8_t>(word >> 24);
    bytes[1] = static_cast<std::uint8_t>(word >> 16);
    bytes[2] = static_cast<std::uint8_t>(word >> 8);
    bytes[3] = static_cast<std::uint8_t>(word);
}

// Calls `step` with each lane's index as a constant, so the lanes stay in registers.
template <std::size_t... kLane, class Step>
void ForLanes(std::index_sequence<kLane...>, Step&& step) {
    (step(std::integral_constant<std::size_t, kLane>{}), ...);
}

// CBC decryption of `kLanes` blocks, round by round across them: one block's 16 rounds depend
// on one another, so a block alone leaves the core waiting on its S-box loads. Words are
// big-endian, as OpenSSL loads them. All blocks are read before any is written, so `in` may be
// `out`; `chain` ends as the last cipher block.
template <std::size_t kLanes>
void CbcDecryptStep(const BF_KEY& key, const std::uint8_t* in, std::uint8_t* out, Block& chain) {
    constexpr auto lanes = std::make_index_sequence<kLanes>{};
    const BF_LONG* p = key.P;
    const BF_LONG* s = key.S;
    const auto f = [s](std::uint32_t x) -> std::uint32_t {
        return ((s[x >> 24] + s[0x100 + ((x >> 16) & 0xFF)]) ^ s[0x200 + ((x >> 8) & 0xFF)]) +
               s[0x300 + (x & 0xFF)];
    };
    std::uint32_t l[kLanes];
    std::uint32_t r[kLanes];
    ForLanes(lanes, [&](auto i) {
        l[i] = LoadWord(in + i * kBlock) ^ p[BF_ROUNDS + 1];
        r[i] = LoadWord(in + i * kBlock + 4);
    });
    for (int round = BF_ROUNDS; round > 0; round -= 2) {
        ForLanes(lanes, [&](auto i) { r[i] ^= p[round] ^ f(l[i]); });
        ForLanes(lanes, [&](auto i) { l[i] ^= p[round - 1] ^ f(r[i]); });
    }
    ForLanes(lanes, [&](auto i) {
        const std::uint8_t* before = i == 0 ? chain.data() : in + (i - 1) * kBlock;
        r[i] ^= p[0] ^ LoadWord(before);
        l[i] ^= LoadWord(before + 4);
    });
    std::copy_n(in + (kLanes - 1) * kBlock, kBlock, chain.begin());
    ForLanes(lanes, [&](auto i) {
        StoreWord(r[i], out + i * kBlock);
        StoreWord(l[i], out + i * kBlock + 4);
    });
}

void CbcDecryptInterleaved(const BF_KEY& key, const std::uint8_t* in, std::uint8_t* out,
                           std::size_t count, Block& chain) {
    constexpr std::size_t kLanes = 8;
    std::size_t done = 0;
    for (; done + kLanes <= count; done += kLanes)
        CbcDecryptStep<kLanes>(key, in + done * kBlock, out + done * kBlock, chain);
    for (; done < count; ++done)
        CbcDecryptStep<1>(key, in + done * kBlock, out + done * kBlock, chain);
}

class BlockCipher {
  public:
    explicit BlockCipher(std::string_view password) {
        const Bytes key = BlowfishKey(password);
        BF_set_key(&key_, static_cast<int>(key.size()), key.data());
    }
    Block Encrypt(const Block& in) const { return Apply(in, BF_ENCRYPT); }
    Block Decrypt(const Block& in) const { return Apply(in, BF_DECRYPT); }
    // CBC over `count` whole blocks in one call (skins are megabytes); `chain` ends as the
    // last cipher block.
    void CbcEncrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                    Block& chain) const {
        BF_cbc_encrypt(in, out, static_cast<long>(count * kBlock), &key_, chain.data(), BF_ENCRYPT);
    }
    // The same result as BF_cbc_encrypt; `in` may be `out`.
    void CbcDecrypt(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                    Block& chain) const {
        CbcDecryptInterleaved(key_, in, out, count, chain);
    }

  private:
    Block Apply(const Block& in, int direction) const {
        Block out{};
        BF_ecb_encrypt(in.data(), out.data(), &key_, direction);
        return out;
    }
    BF_KEY key_{};
};

Block Xor(const Block& a, const Block& b) {
    Block out{};
    for (std::size_t i = 0; i < kBlock; ++i)
        out[i] = a[i] ^ b[i];
    return out;
}

Block Load(ByteView bytes, std::size_t offset) {
    Block out{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), kBlock, out.begin());
    return out;
}

void Append(Bytes& out, const std::uint8_t* data, std::size_t count) {
    out.insert(out.end(), data, data + count);
}

// 8-bit CFB: texts shorter than one block keep their length.
Bytes Cfb8(const BlockCipher& cipher, ByteView in, Block reg, bool encrypt) {
    Bytes out;
    for (const std::uint8_t byte : in) {
        const std::uint8_t result = byte ^ cipher.Encrypt(reg)[0];
        std::rotate(reg.begin(), reg.begin() + 1, reg.end());
        reg[kBlock - 1] = encrypt ? result : byte;
        out.push_back(result);
    }
    return out;
}

Bytes EncryptBody(const BlockCipher& cipher, ByteView plain, Block chain) {
    if (plain.size() < kBlock)
        return Cfb8(cipher, plain, chain, true);
    const std::size_t rest = plain.size() % kBlock;
    const std::size_t whole = plain.size() / kBlock - (rest != 0 ? 1 : 0);
    Bytes out;
    out.reserve(plain.size());  // before sizing it: a later reserve would copy it all
    out.resize(whole * kBlock);
    cipher.CbcEncrypt(plain.data(), out.data(), whole, chain);
    if (rest == 0)
        return out;
    // The last whole block and the partial one swap places, so no filler bytes are needed.
    const Block x = cipher.Encrypt(Xor(chain, Load(plain, whole * kBlock)));
    Block mixed = x;
    std::copy_n(plain.end() - static_cast<std::ptrdiff_t>(rest), rest, mixed.begin());
    const Block y = cipher.Encrypt(Xor(chain, mixed));
    Append(out, y.data(), kBlock);
    Append(out, x.data(), rest);
    return out;
}

// The last whole block and the partial one after it were swapped, so no filler bytes were
// needed; `end` holds both and is deciphered in place.
void DecryptSwappedEnd(const BlockCipher& cipher, std::span<std::uint8_t> end, const Block& chain) {
    const std::size_t rest = end.size() - kBlock;
    const Block mixed = Xor(cipher.Decrypt(Load(end, 0)), chain);
    Block x = mixed;
    std::copy_n(end.begin() + kBlock, rest, x.begin());
    const Block plain = Xor(cipher.Decrypt(x), chain);
    std::copy_n(plain.begin(), kBlock, end.begin());
    std::copy_n(mixed.begin(), rest, end.begin() + kBlock);
}

// CBC decryption of a block needs only the cipher block before it, so a large body (a skin) is
// deciphered in pieces on two threads, each piece's chain kept before any piece is overwritten.
void DecryptBodyInPlace(const BlockCipher& cipher, std::span<std::uint8_t> body, const Block& iv,
                        const std::function<void(ByteView)>& use) {
    if (body.size() < kBlock) {
        const Bytes plain = Cfb8(cipher, body, iv, false);
        std::copy(plain.begin(), plain.end(), body.begin());
        return use(body);
    }
    constexpr std::size_t kPieceBlocks = 16 * 1024;  // 128 KiB
    const std::size_t rest = body.size() % kBlock;
    const std::size_t whole = body.size() / kBlock - (rest != 0 ? 1 : 0);
    const std::size_t pieces = std::max<std::size_t>(1, (whole + kPieceBlocks - 1) / kPieceBlocks);
    const auto chain_before = [&](std::size_t block) {
        return block == 0 ? iv : Load(body, (block - 1) * kBlock);
    };
    std::vector<Block> chains;
    for (std::size_t piece = 0; piece < pieces; ++piece)
        chains.push_back(chain_before(piece * kPieceBlocks));
    const Block end_chain = chain_before(whole);
    const auto bounds = [&](std::size_t piece) {
        const std::size_t first = piece * kPieceBlocks * kBlock;
        return std::pair(first, piece + 1 == pieces ? body.size() : first + kPieceBlocks * kBlock);
    };
    MakeAndUseInOrder(
        pieces,
        [&](std::size_t piece) {
            const auto [first, end] = bounds(piece);
            const std::size_t blocks = std::min(end / kBlock, whole) - first / kBlock;
            Block chain = chains[piece];
            cipher.CbcDecrypt(body.data() + first, body.data() + first, blocks, chain);
            if (piece + 1 == pieces && rest != 0)
                DecryptSwappedEnd(cipher, body.subspan(whole * kBlock), end_chain);
        },
        [&](std::size_t piece) {
            const auto [first, end] = bounds(piece);
            use(body.subspan(first, end - first));
        });
}

}  // namespace

Bytes BlowfishKey(std::string_view password) {
    if (password.empty())
        throw CipherError("empty Blowfish password");
    Bytes units = text::Utf16LeBytes(text::Utf8ToUtf16(password));
    if (units.size() <= kMaxRawKey)
        return units;
    // The direct digest functions, not the one-shot SHA1(): that one fetches the algorithm from
    // the provider machinery, and its first start costs milliseconds before the window is up.
    Bytes digest(SHA_DIGEST_LENGTH);
    SHA_CTX context;
    SHA1_Init(&context);
    SHA1_Update(&context, units.data(), units.size());
    SHA1_Final(digest.data(), &context);
    return digest;
}

Bytes EncryptStream(ByteView plain, std::string_view password) {
    BlowfishIv iv{};
    if (RAND_bytes(iv.data(), static_cast<int>(iv.size())) != 1) {
        throw CipherError("no random bytes for the Blowfish IV");
    }
    return EncryptStreamWithIv(plain, password, iv);
}

Bytes EncryptStreamForContent(ByteView plain, std::string_view password) {
    const Bytes key = text::Utf16LeBytes(text::Utf8ToUtf16(password));
    std::uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned int mac_size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), plain.data(), plain.size(),
              mac, &mac_size))
        throw CipherError("cannot derive the Blowfish IV");
    BlowfishIv iv{};
    std::copy_n(mac, iv.size(), iv.begin());
    return EncryptStreamWithIv(plain, password, iv);
}

Bytes EncryptStreamWithIv(ByteView plain, std::string_view password, const BlowfishIv& iv) {
    const BlockCipher cipher(password);
    if (plain.empty())
        return {};
    Bytes out(iv.begin(), iv.end());
    const Bytes body = EncryptBody(cipher, plain, iv);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes DecryptStream(ByteView cipher_text, std::string_view password) {
    const BlockCipher cipher(password);
    if (cipher_text.size() <= kBlock)
        return {};
    Bytes body(cipher_text.begin() + kBlock, cipher_text.end());
    DecryptBodyInPlace(cipher, body, Load(cipher_text, 0), [](ByteView) {});
    return body;
}

void DecryptStreamInPlace(std::span<std::uint8_t> stream, std::string_view password,
                          const std::function<void(ByteView)>& use) {
    const BlockCipher cipher(password);
    if (stream.size() <= kBlock)
        return;
    DecryptBodyInPlace(cipher, stream.subspan(kBlock), Load(stream, 0), use);
}

std::string EncryptString(std::string_view text, std::string_view password) {
    return EncryptBuffer(text::Utf16LeBytes(text::Utf8ToUtf16(text)), password);
}

std::string DecryptString(std::string_view base64, std::string_view password) {
    const Bytes plain = DecryptStream(Base64Decode(base64), password);
    return text::Utf16ToUtf8(text::Utf16FromLeBytes(plain));
}

std::string EncryptBuffer(ByteView bytes, std::string_view password) {
    return Base64Encode(EncryptStream(bytes, password));
}

}  // namespace launcher::config
