// The skin block's layers (cipher, zlib, stream) and the picture data of image properties.
#include <gtest/gtest.h>

#include "core/config/blowfish.hpp"
#include "core/skin/skin_block.hpp"

namespace launcher::skin {
namespace {

// Building and reading use the same password, and any other string must make ReadSkinBlock throw,
// as the tests below check.
constexpr const char* kPassword = "EC648594-3C14-47B0-855A-B95EA6659284";

// A small form with an integer property and one child whose caption is a wide string written as #n
// codes, so each block round trip covers nesting and non-ASCII text.
Object SampleForm() {
    return TextToObject(
        "object MainForm: TMainForm\n"
        "  Width = 867\n"
        "  object Status: TuInfLable\n"
        "    Caption = #26381#21153#22120\n"
        "  end\n"
        "end\n");
}

TEST(SkinBlock, BuildsAndReadsBack) {
    const Object form = SampleForm();
    const Bytes block = BuildSkinBlock(form, kPassword);
    // DecryptStream undoes only the cipher layer, so what remains is the compressed stream that
    // BuildSkinBlock enciphered.
    const Bytes compressed = config::DecryptStream(block, kPassword);
    ASSERT_GE(compressed.size(), 2u);
    EXPECT_EQ(compressed[0], 0x78);  // zlib framing, not raw deflate
    const ReadResult read = ReadSkinBlock(block, kPassword);
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.root, form);
}

// Damage to the cipher or zlib layer throws FormatError, while a component stream that is merely
// cut short comes back as a ReadResult with error set and the part read so far.
TEST(SkinBlock, UnreadableBlocksThrowAndTruncatedStreamsDoNot) {
    const Bytes block = BuildSkinBlock(SampleForm(), kPassword);
    EXPECT_THROW(ReadSkinBlock(block, "another password"), FormatError);
    // Losing the last 3 bytes, or keeping only the first 8, must throw rather than give back a
    // partial tree.
    EXPECT_THROW(ReadSkinBlock(ByteView(block).first(block.size() - 3), kPassword), FormatError);
    EXPECT_THROW(ReadSkinBlock(ByteView(block).first(8), kPassword), FormatError);

    Bytes corrupt = config::DecryptStream(block, kPassword);
    // The damaged data is enciphered again so that the cipher layer is whole and only the zlib
    // layer can notice the flipped bits.
    corrupt[corrupt.size() / 2] ^= 0x55;
    EXPECT_THROW(ReadSkinBlock(config::EncryptStream(corrupt, kPassword), kPassword), FormatError);

    // Here the cipher and zlib layers are sound and only the component stream lacks its last 5
    // bytes, so reading reports an error yet keeps the root's name, which comes before the cut.
    Bytes stream = WriteComponentStream(SampleForm());
    stream.resize(stream.size() - 5);
    const ReadResult partial =
        ReadSkinBlock(config::EncryptStream(DeflateZlib(stream), kPassword), kPassword);
    EXPECT_TRUE(partial.error);
    EXPECT_EQ(partial.root.name, "MainForm");
}

// The second argument of InflateZlib caps the output: a megabyte of zeros inflates with a cap of
// exactly 1 << 20 and throws with a cap one byte lower.
TEST(SkinBlock, InflatingStopsAtTheLimit) {
    const Bytes zeros(1 << 20, 0);
    const Bytes compressed = DeflateZlib(zeros);
    EXPECT_EQ(InflateZlib(compressed, 1 << 20), zeros);
    EXPECT_THROW(InflateZlib(compressed, (1 << 20) - 1), FormatError);
    // Cut anywhere, even just before the checksum: never a short result taken for the whole.
    for (const std::size_t cut : {std::size_t{4}, compressed.size() / 2})
        EXPECT_THROW(InflateZlib(ByteView(compressed).first(compressed.size() - cut), 1 << 20),
                     FormatError)
            << cut;
}

// The bytes (i * i) >> 9, kept to 8 bits, repeat enough to compress and still vary; i = 100 gives
// 10000 >> 9 = 19. Pieces of 1, 7 and 4096 bytes must give the same output as the whole, so state
// carried between Feed calls is tested at every kind of split.
TEST(SkinBlock, InflatingInPiecesGivesTheSameAtEverySplit) {
    Bytes plain(300000);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<std::uint8_t>((i * i) >> 9);
    const Bytes compressed = DeflateZlib(plain);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        // The inflater gets the compressed size and an output cap of 1 << 20, the cap that the
        // small inflater below lowers to 1000.
        Inflater inflater(compressed.size(), 1 << 20);
        for (std::size_t at = 0; at < compressed.size(); at += piece)
            inflater.Feed(
                ByteView(compressed).subspan(at, std::min(piece, compressed.size() - at)));
        const ByteView out = inflater.Finish();
        EXPECT_EQ(Bytes(out.begin(), out.end()), plain) << piece;
    }
    // Feed takes the cut data without throwing, and the missing final byte is reported by Finish.
    Inflater cut(compressed.size(), 1 << 20);
    cut.Feed(ByteView(compressed).first(compressed.size() - 1));
    EXPECT_THROW(cut.Finish(), FormatError);
    // With a cap of 1000 bytes, far below the 300000 the data inflates to, Feed itself throws
    // before Finish is reached.
    Inflater small(compressed.size(), 1000);
    EXPECT_THROW(small.Feed(compressed), FormatError);
}

// A form with a megabyte picture of noise: its block is deciphered in many pieces.
Object LargeForm() {
    Object form = SampleForm();
    Bytes noise(1 << 20);
    // A fixed seed makes the noise the same on every run, and each byte takes the top 8 bits of
    // the 32-bit state.
    std::uint32_t seed = 21;
    for (auto& b : noise) {
        seed = seed * 1664525 + 1013904223;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    form.properties.push_back({"Picture.Data", Value::Binary(noise)});
    return form;
}

// These are the small-block checks again on the megabyte form: the same failures must appear when
// the deciphering is spread over many pieces.
TEST(SkinBlock, LargeBlocksReadBackAndFailAsSmallOnes) {
    const Object form = LargeForm();
    const Bytes block = BuildSkinBlock(form, kPassword);
    EXPECT_EQ(ReadSkinBlock(block, kPassword).root, form);
    EXPECT_THROW(ReadSkinBlock(block, "another password"), FormatError);
    EXPECT_THROW(ReadSkinBlock(ByteView(block).first(block.size() - 3), kPassword), FormatError);
    Bytes compressed = config::DecryptStream(block, kPassword);
    compressed[compressed.size() - 5000] ^= 0x55;  // in the last piece: the checksum fails
    EXPECT_THROW(ReadSkinBlock(config::EncryptStream(compressed, kPassword), kPassword),
                 FormatError);
}

// The fake image is the given signature padded with 0x11 to 40 bytes, which is enough for
// DetectImageFormat to know its kind.
Bytes Image(std::initializer_list<std::uint8_t> signature) {
    Bytes image(signature);
    image.resize(40, 0x11);
    return image;
}

// Picture data here is a class name with a one-byte length, then the length as 4 little-endian
// bytes if one is given, then the image; Picture("TBitmap", 40, bmp) is 1 + 7 + 4 + 40 = 52 bytes.
Bytes Picture(std::string_view class_name, std::optional<std::uint32_t> length,
              const Bytes& image) {
    std::string data = static_cast<char>(class_name.size()) + std::string(class_name);
    // The loop runs only when length holds a value, and it writes the low byte first.
    for (int i = 0; length && i < 4; ++i)
        data += static_cast<char>(*length >> (8 * i));
    return ToBytes(data + ToString(image));
}

// ParsePictureData must find the image with or without a length field; a shorter length cuts the
// image to it, and no result comes from a length past the end, an unknown image, or a name running
// past the end.
TEST(PictureData, ImagesWithAndWithoutLengthAreFound) {
    const Bytes bmp = Image({'B', 'M'});
    const Bytes png = Image({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    const Bytes jpeg = Image({0xFF, 0xD8, 0xFF, 0xE0});
    const Bytes gif = Image({'G', 'I', 'F', '8', '9', 'a'});
    const struct {
        const char* name;
        Bytes data;
        std::optional<std::string> class_name;
        std::size_t image_size;
    } cases[] = {
        {"bitmap with length", Picture("TBitmap", 40, bmp), "TBitmap", 40},
        {"png without length", Picture("TPngImage", {}, png), "TPngImage", 40},
        {"png with length", Picture("TPngImage", 40, png), "TPngImage", 40},
        {"jpeg", Picture("TJPEGImage", {}, jpeg), "TJPEGImage", 40},
        {"gif with a shorter length", Picture("TGIFImage", 20, gif), "TGIFImage", 20},
        {"length past the end", Picture("TBitmap", 41, bmp), {}, 0},
        {"unknown image", Picture("TMetafile", 4, Bytes{1, 2, 3, 4}), {}, 0},
        {"name past the end", Bytes{9, 'T', 'B'}, {}, 0},
        {"empty", Bytes{}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = ParsePictureData(c.data);
        // Presence must match first so that the checks below run only on a found picture.
        ASSERT_EQ(picture.has_value(), c.class_name.has_value());
        if (picture) {
            EXPECT_EQ(picture->class_name, *c.class_name);
            EXPECT_EQ(picture->image.size(), c.image_size);
            // Even when cut to 20 bytes, the GIF keeps the signature that is needed to detect it.
            EXPECT_NE(DetectImageFormat(picture->image), ImageFormat::Unknown);
        }
    }
}

// MakePictureData names the class from the image signature, and among these cases only TBitmap
// gets a 4-byte length: 1 + 7 + 4, while the others have a one-byte length plus the name, such as
// 1 + 9 for TPngImage.
TEST(PictureData, MadePicturesParseBack) {
    const struct {
        Bytes image;
        const char* class_name;
        std::size_t header;
    } cases[] = {
        {Image({'B', 'M'}), "TBitmap", 1 + 7 + 4},
        {Image({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), "TPngImage", 1 + 9},
        {Image({0xFF, 0xD8, 0xFF}), "TJPEGImage", 1 + 10},
        {Image({'G', 'I', 'F', '8', '7', 'a'}), "TGIFImage", 1 + 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name);
        const Bytes data = MakePictureData(c.image);
        EXPECT_EQ(data.size(), c.header + c.image.size());
        const auto picture = ParsePictureData(data);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->class_name, c.class_name);
        EXPECT_TRUE(std::equal(picture->image.begin(), picture->image.end(), c.image.begin(),
                               c.image.end()));
    }
    // Three bytes with no known signature cannot be named, so making picture data from them
    // throws.
    EXPECT_THROW(MakePictureData(Bytes{1, 2, 3}), FormatError);
}

}  // namespace
}  // namespace launcher::skin
