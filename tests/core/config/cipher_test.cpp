/*
 * Tests the config ciphers: how a Blowfish key comes from a password, the stream framing (an
 * 8-byte IV, then a ciphertext as long as the input), round trips at every length, agreement with
 * OpenSSL CBC on whole blocks, the in-place piece callback, the Base64 string wrapper and the
 * length-framed XXTEA file writer. The define silences the OpenSSL 3 deprecation warnings for the
 * low-level `BF_*` calls used as a reference.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "core/common/error.hpp"
#include "core/config/base64.hpp"
#include "core/config/blowfish.hpp"
#include "core/config/xxtea.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::config {
namespace {

// 36 characters, over the 28-character limit the key test finds, so its key is a 20-byte digest,
// not the raw bytes.
constexpr std::string_view kPassword = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
// Fixed IV so the expected hex vectors are repeatable; each vector starts with these eight bytes.
constexpr BlowfishIv kIv = {1, 2, 3, 4, 5, 6, 7, 8};
// Blowfish block size in bytes; the reference CBC check works in these units.
constexpr std::size_t kBlock = 8;

// Lowercase, two digits per byte, high nibble first: {0x5a, 0x07} gives "5a07", and an empty view
// gives "".
std::string Hex(ByteView bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes)
        out += {digits[b >> 4], digits[b & 15]};
    return out;
}

// First n letters of a 21-letter string; substr clamps, so n above 21 would still give all 21.
Bytes Prefix(std::size_t n) {
    return ToBytes(std::string_view("ABCDEFGHIJKLMNOPQRSTU").substr(0, n));
}

// The password is used as UTF-16LE bytes ("ab" is 61 00 62 00). 28 characters give 56 bytes, which
// are kept, and 29 give 58, which become a 20-byte SHA-1. An empty password is refused both when
// deriving a key and when decrypting.
TEST(Blowfish, KeyIsSha1OfLongUtf16PasswordElseTheBytesThemselves) {
    EXPECT_EQ(Hex(BlowfishKey(kPassword)), "22b8246130509ca61e07bd8391cd3828e470e954");
    EXPECT_EQ(Hex(BlowfishKey("ab")), "61006200");
    EXPECT_EQ(BlowfishKey(std::string(28, 'x')).size(), 56u);  // 56 bytes: still used as they stand
    EXPECT_EQ(BlowfishKey(std::string(29, 'x')).size(), 20u);
    EXPECT_THROW(BlowfishKey(""), CipherError);
    EXPECT_THROW(DecryptStream(Bytes(16), ""), CipherError);
}

// The ciphertext is always the IV plus exactly as many bytes as the input, with no padding. The
// 21-byte case repeats the 8-byte case's first block, but the 13-byte case does not, because its
// only whole block is the last one before a partial block.
TEST(Blowfish, CheckVectorsForEveryFraming) {
    const struct {
        std::size_t n;
        const char* hex;
    } cases[] = {
        {3, "01020304050607082d5810"},                       // 8-bit CFB
        {8, "0102030405060708145302b629170f0a"},             // CBC
        {13, "01020304050607087a8bb7d07e5d14f9145302b629"},  // one block and a partial one
        {21, "0102030405060708145302b629170f0a2d4e1693fc59d2f1b774c08ee3"},
    };
    for (const auto& c : cases) {
        const Bytes cipher = EncryptStreamWithIv(Prefix(c.n), kPassword, kIv);
        EXPECT_EQ(Hex(cipher), c.hex) << c.n;
        EXPECT_EQ(DecryptStream(cipher, kPassword), Prefix(c.n)) << c.n;
    }
}

// Blocks of 37 per step give every length from empty to five blocks with distinct bytes. There is
// no padding check, so any input decrypts without error: 5 bytes of 0xA5 give nothing, and 20 give
// 12.
TEST(Blowfish, RoundTripsEveryLengthAndShortInputDecryptsToNothing) {
    for (std::size_t n = 0; n <= 40; ++n) {
        Bytes plain(n);
        for (std::size_t i = 0; i < n; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 37 + 5);
        const Bytes cipher = EncryptStream(plain, kPassword);
        EXPECT_EQ(cipher.size(), n == 0 ? 0 : n + 8) << n;
        EXPECT_EQ(DecryptStream(cipher, kPassword), plain) << n;
        // Any input of this length deciphers without fault to 8 bytes fewer (or nothing).
        EXPECT_EQ(DecryptStream(Bytes(n, 0xA5), kPassword).size(), n <= 8 ? 0 : n - 8) << n;
    }
}

// 1 MiB splits evenly, and 2 MiB + 5 leaves a ragged tail after the last piece; the `i >> 9` term
// keeps the pattern from repeating every 256 bytes, so misplaced pieces would not match.
TEST(Blowfish, LargeStreamsDecipheredInPartsRoundTrip) {
    // Megabyte streams are deciphered in pieces on two threads; the seams must not show.
    for (const std::size_t n : {std::size_t{1} << 20, (std::size_t{2} << 20) + 5}) {
        Bytes plain(n);
        for (std::size_t i = 0; i < n; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
        EXPECT_EQ(DecryptStream(EncryptStream(plain, kPassword), kPassword), plain) << n;
    }
}

TEST(Blowfish, WholeBlocksDecipherExactlyAsOpenSslCbc) {
    // Fixed seed so failures reproduce.
    std::mt19937 random(21);
    const auto random_bytes = [&](std::size_t n) {
        Bytes bytes(n);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return bytes;
    };
    // Blocks: none, fewer than one interleaved step, ragged ends, and both sides of one and of
    // eight pieces deciphered on two threads.
    for (const std::size_t blocks :
         {0, 1, 7, 8, 9, 15, 17, 1001, 16383, 16384, 16385, 131071, 131072, 131073, 262153}) {
        // 1 to 40 printable characters, so both the raw and the hashed key paths are compared with
        // OpenSSL.
        std::string password(1 + random() % 40, 'a');
        for (char& c : password)
            c = static_cast<char>('!' + random() % 90);
        const Bytes key = BlowfishKey(password);
        BF_KEY schedule;
        BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
        // Random bytes are valid input because nothing is checked; the first block acts as the IV.
        const Bytes cipher = random_bytes(kBlock + blocks * kBlock);
        Bytes expected(blocks * kBlock);
        // `BF_cbc_encrypt` overwrites the chain buffer, so it gets a copy of the IV, not the
        // cipher bytes themselves.
        std::uint8_t chain[kBlock];
        std::copy_n(cipher.begin(), kBlock, chain);
        BF_cbc_encrypt(cipher.data() + kBlock, expected.data(), static_cast<long>(expected.size()),
                       &schedule, chain, BF_DECRYPT);
        EXPECT_EQ(DecryptStream(cipher, password), expected) << blocks;
        // With a partial block after them, all but the last whole block are still plain CBC.
        Bytes ragged = cipher;
        const Bytes tail = random_bytes(1 + random() % (kBlock - 1));
        ragged.insert(ragged.end(), tail.begin(), tail.end());
        // With zero blocks nothing is compared; otherwise e.g. 9 blocks keep 64 bytes of plain CBC
        // output before the last whole block.
        const std::size_t same = blocks == 0 ? 0 : (blocks - 1) * kBlock;
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + same,
                               DecryptStream(ragged, password).begin()))
            << blocks;
    }
}

// Each piece must start right where the previous one ended, inside the stream after the IV, so the
// decryption is truly in place and the IV bytes stay as they were.
TEST(Blowfish, InPlacePiecesJoinToTheDecipheredStream) {
    // Around one piece (128 KiB), with and without a partial block, and a short text.
    for (const std::size_t n : {std::size_t{5}, std::size_t{13}, std::size_t{131072},
                                std::size_t{131077}, std::size_t{131080}, std::size_t{700005}}) {
        Bytes plain(n);
        for (std::size_t i = 0; i < n; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 7 + (i >> 11));
        Bytes stream = EncryptStream(plain, kPassword);
        const Bytes iv(stream.begin(), stream.begin() + 8);
        Bytes joined;
        DecryptStreamInPlace(stream, kPassword, [&](ByteView piece) {
            EXPECT_EQ(piece.data(), stream.data() + 8 + joined.size()) << n;
            joined.insert(joined.end(), piece.begin(), piece.end());
        });
        EXPECT_EQ(joined, plain) << n;
        EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 8), iv) << n;
    }
    // 700005 bytes make more than five 128 KiB pieces, so stopping at the second shows that an
    // exception from the callback ends the decryption early.
    Bytes stream = EncryptStream(Bytes(700005, 1), kPassword);
    std::size_t pieces = 0;
    const auto stop = [&](ByteView) {
        if (++pieces == 2)
            throw FormatError("stop");
    };
    EXPECT_THROW(DecryptStreamInPlace(stream, kPassword, stop), FormatError);
    EXPECT_EQ(pieces, 2u);
}

// Each call draws a new IV, so equal inputs give different ciphertexts.
TEST(Blowfish, IvIsFreshForEveryEncryption) {
    EXPECT_NE(EncryptStream(Prefix(8), kPassword), EncryptStream(Prefix(8), kPassword));
}

TEST(Blowfish, StringsAreUtf16LeUnderBase64) {
    // The ten bytes are the UTF-16LE form of the string decrypted on the next line, encrypted
    // under the fixed IV.
    EXPECT_EQ(Base64Encode(EncryptStreamWithIv(
                  Bytes{0x0d, 0x67, 0xa1, 0x52, 0x68, 0x56, 0x41, 0, 0x62, 0}, kPassword, kIv)),
              "AQIDBAUGBwhFb+FLygBUfHsz");
    EXPECT_EQ(DecryptString("AQIDBAUGBwhFb+FLygBUfHsz", kPassword), "服务器Ab");
    for (const std::string text : {"", "x", "服务器Ab", "一二三四五六七八九十 mixed"}) {
        EXPECT_EQ(DecryptString(EncryptString(text, kPassword), kPassword), text);
    }
    // Empty text gives an empty stream, so the Base64 text is empty too.
    EXPECT_EQ(EncryptString("", kPassword), "");
    EXPECT_THROW(DecryptString("not base64!", kPassword), FormatError);
}

// 764 bytes plus the IV make 772, and ceil(772 / 3) * 4 = 1032 characters; 772 leaves one byte
// over a multiple of 3, hence two '=' at the end.
TEST(Blowfish, BufferOfAParameterRecordSize) {
    const std::string text = EncryptBuffer(Bytes(764, 7), kPassword);
    EXPECT_EQ(text.size(), 1032u);
    EXPECT_EQ(text.substr(1030), "==");
    EXPECT_EQ(DecryptStream(Base64Decode(text), kPassword), Bytes(764, 7));
}

// Decoding is strict: wrong or missing padding, '=' mid-text or first, whitespace, newlines and
// the URL-safe '-' and '_' each throw FormatError.
TEST(Base64, EncodesAndDecodesStrictly) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(ToBytes(c.plain)), c.encoded);
        EXPECT_EQ(ToString(Base64Decode(c.encoded)), c.plain);
    }
    for (const char* bad :
         {"Zg=", "Zg", "Z===", "Zg=a", "Z=g=", "Zm9v\n", "Zm 9", "Zm-_", "=Zg="}) {
        EXPECT_THROW(Base64Decode(bad), FormatError) << bad;
    }
}

TEST(Xxtea, AppendsLengthWordAndMatchesPublishedVector) {
    // Published vector of the common XXTEA library that also appends the length word.
    EXPECT_EQ(
        Base64Encode(XxteaEncrypt(ToBytes("Hello World! 你好，中国🇨🇳！"), ToBytes("1234567890"))),
        "D4t0rVXUDl3bnWdERhqJmFIanfn/6zAxAY9jD6n9MSMQNoD8TOS4rHHcGuE=");
    // A 4-byte length word is appended and the data padded to whole 4-byte words: 1 to 4 bytes
    // give 8, 5 to 8 give 12, 9 gives 16, and empty input stays empty.
    const struct {
        std::size_t in;
        std::size_t out;
    } sizes[] = {{0, 0}, {1, 8}, {3, 8}, {4, 8}, {5, 12}, {8, 12}, {9, 16}};
    for (const auto& s : sizes) {
        EXPECT_EQ(XxteaEncrypt(Bytes(s.in, 'a'), ToBytes("k")).size(), s.out) << s.in;
    }
    // A short key is zero-filled; only the first 16 key bytes count.
    EXPECT_EQ(XxteaEncrypt(ToBytes("abc"), ToBytes("k")),
              XxteaEncrypt(ToBytes("abc"), Bytes{'k', 0, 0}));
    EXPECT_EQ(XxteaEncrypt(ToBytes("abc"), ToBytes("0123456789abcdef")),
              XxteaEncrypt(ToBytes("abc"), ToBytes("0123456789abcdefXYZ")));
}

// The file holds a fixed 8-character tag, then the XXTEA cipher of the UTF-8 text. Empty text
// leaves only the tag because XXTEA of nothing is empty, and a directory that does not exist gives
// IoError.
TEST(Xxtea, EnvFileIsTagAndCipherOfUtf8Text) {
    const launcher::testing::ScratchFolder folder("xxtea");
    const auto path = folder / "env_test.json";
    const auto read = [&] {
        std::ifstream file(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), {});
    };
    WriteEncryptedFile(path.string(), "", "f31odPyfBk");
    EXPECT_EQ(ToString(read()), "4meJnPyl");
    const std::string json = R"({"title":"热血"})";
    WriteEncryptedFile(path.string(), json, "f31odPyfBk");
    Bytes expected = ToBytes("4meJnPyl");
    const Bytes cipher = XxteaEncrypt(ToBytes(json), ToBytes("f31odPyfBk"));
    expected.insert(expected.end(), cipher.begin(), cipher.end());
    EXPECT_EQ(read(), expected);
    EXPECT_THROW(WriteEncryptedFile("/nonexistent-dir/env.json", "{}", "k"), IoError);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace launcher::config
