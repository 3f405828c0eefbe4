/*
 * Tests the gate text codec: Base64 in bit layout and padding, but with its own 64-symbol alphabet
 * that GateAlphabet validates and inverts. Encoding is compared with OpenSSL's Base64 after
 * FromBase64Order maps the standard symbols onto the test alphabet. Decoding is checked for
 * lenient handling of line breaks, unknown characters, misplaced pads and short final groups, and
 * for staying inside a caller's buffer. The text functions carry UTF-8 through the byte codec.
 */
#include "core/gate/text_codec.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

#include "core/common/error.hpp"
#include "gate_fixture.hpp"

namespace launcher::gate {
namespace {

using testing::FromBase64Order;
using testing::TestAlphabet;

// EVP_EncodeBlock writes 4 characters per started 3-byte group plus a terminating NUL, hence the
// extra byte. It returns the length without the NUL, and the resize keeps exactly that.
std::string OpenSslBase64(const Bytes& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Keeps only the low 8 bits of each draw. The fixed seed in the caller makes the inputs
// repeatable.
Bytes RandomBytes(std::size_t n, std::mt19937& rng) {
    Bytes bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    return bytes;
}

// Each case breaks one rule and must throw SettingError. The rules are: exactly 64 symbols, no
// repeats, and none of the tested excluded characters '0', '=', '#', '!', space or a byte above
// 127.
TEST(GateAlphabet, RejectsBadAlphabets) {
    std::string repeated(testing::kTestOrder);
    repeated[1] = 'A';
    const std::string cases[] = {
        "",
        std::string(testing::kTestOrder.substr(1)),
        std::string(testing::kTestOrder) + "x",
        repeated,
        "0" + std::string(testing::kTestOrder.substr(1)),
        "=" + std::string(testing::kTestOrder.substr(1)),
        "#" + std::string(testing::kTestOrder.substr(1)),
        "!" + std::string(testing::kTestOrder.substr(1)),
        " " + std::string(testing::kTestOrder.substr(1)),
        "\x80" + std::string(testing::kTestOrder.substr(1)),
    };
    for (const auto& text : cases) {
        EXPECT_THROW(GateAlphabet{text}, SettingError) << text;
    }
}

// Value inverts Symbol for all 64 positions and maps '=' to kPad. It gives kUnknown for digits,
// frame marks, control bytes and bytes above 127.
TEST(GateAlphabet, ReverseTable) {
    const auto& alphabet = TestAlphabet();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(alphabet.Value(alphabet.Symbol(i)), i);
    EXPECT_EQ(alphabet.Value('='), GateAlphabet::kPad);
    for (char c : {'0', '9', '#', '!', '\r', '\0', '\x7f', '\x80', '\xff'}) {
        EXPECT_EQ(alphabet.Value(c), GateAlphabet::kUnknown) << int(c);
    }
}

// The bit order is Base64's: every length, including the padded final groups.
TEST(GateEncodeBytes, MatchesBase64BitOrderAndRoundTrips) {
    // Lengths 0 to 40 cover every remainder of n mod 3, so zero, one and two pad characters are
    // all compared with OpenSSL.
    std::mt19937 rng(7);
    for (std::size_t n = 0; n <= 40; ++n) {
        const Bytes input = RandomBytes(n, rng);
        const std::string encoded = GateEncodeBytes(TestAlphabet(), input);
        EXPECT_EQ(encoded, FromBase64Order(OpenSslBase64(input))) << n;
        EXPECT_EQ(GateDecodeBytes(TestAlphabet(), encoded), input) << n;
    }
}

// One byte gives two symbols plus "==", and two bytes give three plus "=". 32 bytes give 44
// characters with the only pad at the end, the header size the message coder uses.
TEST(GateEncodeBytes, LengthsAndPads) {
    EXPECT_EQ(GateEncodeBytes(TestAlphabet(), Bytes{}), "");
    EXPECT_EQ(GateEncodeBytes(TestAlphabet(), Bytes{0xFF}), "/w==");
    EXPECT_EQ(GateEncodeBytes(TestAlphabet(), Bytes{0xFF, 0xFF}), "//?=");
    const std::string header = GateEncodeBytes(TestAlphabet(), Bytes(32, 0xA5));
    ASSERT_EQ(header.size(), 44u);
    EXPECT_EQ(header.find('='), 43u);
}

// CR and LF are skipped only between groups. Inside a group any unknown character counts as 63: in
// "T\rFu" the CR makes the first byte end in binary 11 and the second start with 1111. A pad
// counts as 0 in the first two positions but ends the group after one byte in the third. Decoding
// continues after a padded group. A final group of three or two symbols yields two or one byte,
// and a lone symbol yields none.
TEST(GateDecodeBytes, LenientCases) {
    struct Case {
        const char* name;
        std::string text;
        Bytes expected;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"CR and LF between groups", "\r\nTWFu\nTWFu\r", {'M', 'a', 'n', 'M', 'a', 'n'}},
        // Inside a group CR is an outside character: value 63.
        {"CR inside a group", "T\rFu", {0x4F, 0xF1, 0x6E}},
        {"outside characters are 63", "0000", {0xFF, 0xFF, 0xFF}},
        {"byte above 127 is 63", "\x80\x80\x80\x80", {0xFF, 0xFF, 0xFF}},
        {"pad first and second is 0", "==AA", {0x00, 0x00, 0x00}},
        {"pad in third position ends the group", "TW=u", {'M'}},
        {"no early stop after a pad", "TQ==TWFu", {'M', 'M', 'a', 'n'}},
        {"final group of three", "TWE", {'M', 'a'}},
        {"final group of two", "TQ", {'M'}},
        {"final lone character", "TWFuT", {'M', 'a', 'n'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GateDecodeBytes(TestAlphabet(), c.text), c.expected) << c.name;
    }
}

// The 40 characters for 30 bytes are decoded into a span of size bytes. Exactly min(size, 30)
// bytes are written, and every byte after them, including the four guard bytes, stays 0xEE.
TEST(GateDecodeBytes, NeverWritesPastTheBuffer) {
    const std::string text = GateEncodeBytes(TestAlphabet(), Bytes(30, 0x11));
    for (std::size_t size = 0; size <= 32; ++size) {
        Bytes buffer(size + 4, 0xEE);
        const std::size_t written =
            GateDecodeBytes(TestAlphabet(), text, std::span(buffer.data(), size));
        EXPECT_EQ(written, std::min<std::size_t>(size, 30));
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], i < written ? 0x11 : 0xEE) << size << ' ' << i;
        }
    }
}

// A byte that is not valid UTF-8, here 0xFF, decodes to U+FFFD (EF BF BD), while the bytes around
// it survive.
TEST(GateText, Utf8RoundTripAndInvalidBytes) {
    const std::string text = "服务器 token-Ab9";
    EXPECT_EQ(GateDecodeText(TestAlphabet(), GateEncodeText(TestAlphabet(), text)), text);
    EXPECT_EQ(GateDecodeText(TestAlphabet(), ""), "");
    const std::string invalid = GateEncodeBytes(TestAlphabet(), Bytes{'a', 0xFF, 'b'});
    EXPECT_EQ(GateDecodeText(TestAlphabet(), invalid),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace launcher::gate
