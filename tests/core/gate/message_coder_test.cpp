/*
 * Checks TMessageCoder, which turns a TDefaultMessage record into a 44-character header text and
 * back. The record's 12 serialized bytes and a 20-byte filler make 32 plain bytes. These are
 * enciphered as two AES-128 ECB blocks under a 16-byte key taken from the password, then written
 * with GateEncodeBytes in the test alphabet. Decoding reverses the steps and keeps only the first
 * 12 plain bytes.
 */
#include "core/gate/message_coder.hpp"

#include <gtest/gtest.h>

#include "core/gate/text_codec.hpp"
#include "gate_fixture.hpp"

namespace launcher::gate {
namespace {

using testing::TestAlphabet;

// Reads each pair of hex digits as one byte. A trailing odd digit is ignored, because the loop
// needs i + 1 inside the string.
Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Builds the key bytes 00 01 .. 0f used by the FIPS-197 AES-128 example.
std::string KeyBytes0To15() {
    std::string key;
    for (char c = 0; c < 16; ++c)
        key += c;
    return key;
}

// FIPS-197 AES-128 example: key 000102..0f, plain text 00112233..ff.
constexpr std::string_view kFipsCipher = "69c4e0d86a7b0430d8cdb78070b4c55a";
// The first 12 plain-text bytes 00 11 .. bb read as a record, all little-endian. The int32 takes
// 00 11 22 33 and becomes 0x33221100, and each 16-bit field takes the next two bytes, e.g. 44 55
// gives 0x5544.
const TDefaultMessage kFipsPlainHeader{0x33221100, 0x5544, 0x7766, 0x9988, 0xBBAA};

// Key "C6N4xKUocUyn8tkv", plain text fe ff ff ff 89 13 07 00 34 12 ff ff 0c 0d .. 1f, from
// `openssl enc -aes-128-ecb -nopad`, written in the test alphabet.
constexpr std::string_view kKnownHeader = "[P/cdHFGJPobkTBAhXdiuflfH>e+mTMtGUXF]qxKIPQ=";
// Serializes to fe ff ff ff | 89 13 | 07 00 | 34 12 | ff ff. That is -2 as an int32, then 5001 =
// 0x1389, 7, 0x1234 and 0xFFFF as 16-bit values.
const TDefaultMessage kKnownMessage{-2, 5001, 7, 0x1234, 0xFFFF};

// Fills the filler with 12, 13, ... (0x0c onwards), the plain-text tail given for kKnownHeader.
// This makes EncodeMessage deterministic.
TMessageCoder::Filler KnownFiller() {
    TMessageCoder::Filler filler{};
    for (std::size_t i = 0; i < filler.size(); ++i)
        filler[i] = static_cast<std::uint8_t>(12 + i);
    return filler;
}

// The first field takes four bytes and the other four take two each. Parse rejects 11 bytes with
// FormatError, so a full 12 are required.
TEST(TDefaultMessage, LittleEndianLayout) {
    const auto bytes = kKnownMessage.Serialize();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), FromHex("feffffff891307003412ffff"));
    EXPECT_EQ(TDefaultMessage::Parse(bytes), kKnownMessage);
    EXPECT_THROW(TDefaultMessage::Parse(ByteView(bytes).first(11)), FormatError);
}

// The 16-byte FIPS cipher block is duplicated to fill the 32 bytes a header carries. With ECB each
// block deciphers on its own, and only the first 12 plain bytes reach the record.
TEST(TMessageCoder, DecodesFipsVector) {
    const TMessageCoder coder(TestAlphabet(), KeyBytes0To15());
    Bytes cipher = FromHex(kFipsCipher);
    cipher.insert(cipher.end(), cipher.begin(), cipher.end());
    const std::string header = GateEncodeBytes(TestAlphabet(), cipher);
    ASSERT_EQ(header, "acTg[Gp>BDDYzbeAcLTFWmnE{NhqewQw[M[]gHC(xVo=");
    EXPECT_EQ(coder.DecodeMessage(header), kFipsPlainHeader);
}

// The password has 23 characters, but only its first 16 form the key. With the fixed filler, the
// encoder must reproduce the header made by openssl exactly.
TEST(TMessageCoder, KnownHeaderBothWays) {
    const TMessageCoder coder(TestAlphabet(), "C6N4xKUocUyn8tkvpPsFpBH");
    EXPECT_EQ(coder.DecodeMessage(kKnownHeader), kKnownMessage);
    EXPECT_EQ(coder.EncodeMessage(kKnownMessage, KnownFiller()), kKnownHeader);
}

// DecodeMessage does not throw on a wrong length. Text past the 44 characters is ignored, and
// empty, short, 43-character or non-alphabet input still yields some record.
TEST(TMessageCoder, HeaderLengthVariants) {
    const TMessageCoder coder(TestAlphabet(), "C6N4xKUocUyn8tkv");
    // Bytes past the 32nd are dropped.
    EXPECT_EQ(coder.DecodeMessage(std::string(kKnownHeader) + "AAAA"), kKnownMessage);
    // Anything else decodes without error into some record.
    const std::string values[] = {"", "#", "A=", std::string(43, 'z'), std::string(200, '\xff')};
    for (const auto& value : values) {
        EXPECT_NO_THROW(coder.DecodeMessage(value)) << value;
    }
}

// Without a filler argument EncodeMessage picks its own, so two encodings of one record differ.
// Both are still 44 characters, end in a single pad and decode to the same record.
TEST(TMessageCoder, RandomFillerRoundTrip) {
    const TMessageCoder coder(TestAlphabet(), "server-key");
    const std::string first = coder.EncodeMessage(kKnownMessage);
    const std::string second = coder.EncodeMessage(kKnownMessage);
    ASSERT_EQ(first.size(), 44u);
    EXPECT_EQ(first.back(), '=');
    EXPECT_NE(first, second);
    EXPECT_EQ(coder.DecodeMessage(first), kKnownMessage);
    EXPECT_EQ(coder.DecodeMessage(second), kKnownMessage);
}

// A 40-character password decodes what its 16-character prefix encoded, while PassWord() still
// returns all 40 characters. A password shorter than 16 bytes is padded with zero bytes.
TEST(TMessageCoder, PassWordKeyIsTheFirst16Bytes) {
    const std::string forty = "0123456789abcdefGHIJKLMNOPQRSTUVWXYZ!@#$";
    TMessageCoder long_key(TestAlphabet(), forty);
    const TMessageCoder short_key(TestAlphabet(), forty.substr(0, 16));
    const std::string header = short_key.EncodeMessage(kKnownMessage);
    EXPECT_EQ(long_key.DecodeMessage(header), kKnownMessage);
    EXPECT_EQ(long_key.PassWord(), forty);

    // Shorter passwords are zero-filled: "abc" and "abc\0" are the same key.
    const TMessageCoder padded(TestAlphabet(), std::string("abc\0", 4));
    const TMessageCoder plain(TestAlphabet(), "abc");
    EXPECT_EQ(plain.DecodeMessage(padded.EncodeMessage(kKnownMessage)), kKnownMessage);

    // A different key decodes to something else.
    long_key.SetPassWord("another password");
    EXPECT_NE(long_key.DecodeMessage(header), kKnownMessage);
    long_key.SetPassWord("another password");
    EXPECT_EQ(long_key.PassWord(), "another password");
    // Setting the 40-character password again restores the key, so the header decodes as before.
    long_key.SetPassWord(forty);
    EXPECT_EQ(long_key.DecodeMessage(header), kKnownMessage);
}

}  // namespace
}  // namespace launcher::gate
