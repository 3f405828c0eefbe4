/*
 * Reads and builds the enciphered, zlib-compressed skin blocks, and handles the picture data of
 * image properties. Reading deciphers the block in place and feeds each deciphered piece straight
 * into an Inflater. The Inflater's growing buffer is capped at kMaxInflatedSkin plus one byte, and
 * the block is freed before the inflated bytes are parsed. Building runs the reverse path: write
 * the stream, deflate at best compression, then encipher. Picture data is recognised by the image
 * signature after the class name, with or without a 32-bit length in front.
 */
#include "core/skin/skin_block.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

#include "core/config/blowfish.hpp"

namespace launcher::skin {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// zlib's avail_in and avail_out are uInt counters, so each pass is capped at 1 GiB and larger
// pieces take several passes.
constexpr std::size_t kMaxPass = std::size_t{1} << 30;  // what one zlib call may take or give

bool StartsWith(ByteView bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

// Ends the inflate state on every path out.
struct Inflater::InflateStream {
    z_stream z{};
    InflateStream() {
        if (inflateInit(&z) != Z_OK)
            throw FormatError("zlib cannot start inflating");
    }
    ~InflateStream() { inflateEnd(&z); }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

Inflater::Inflater(std::size_t compressed_size, std::int64_t max_output)
    : stream_(std::make_unique<InflateStream>()),
      max_output_(max_output),
      limit_(static_cast<std::size_t>(std::max<std::int64_t>(max_output, 0)) + 1),
      size_(std::min(limit_, compressed_size + compressed_size / 4 + kChunk)),
      out_(std::make_unique_for_overwrite<std::uint8_t[]>(size_)) {}

Inflater::~Inflater() = default;

// Not filled first: zlib writes every byte that is kept.
void Inflater::Grow() {
    // Doubles but stops at limit_, so the buffer never exceeds the limit.
    const std::size_t size = std::min(limit_, size_ * 2);
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::copy_n(out_.get(), produced_, grown.get());
    out_ = std::move(grown);
    size_ = size;
}

void Inflater::Feed(ByteView piece) {
    z_stream& z = stream_->z;
    std::size_t consumed = 0;
    while (!ended_) {
        // A full buffer grows before zlib is asked for more. A buffer full at limit_ has already
        // thrown below, so Grow never runs at the limit.
        if (produced_ == size_)
            Grow();
        const std::size_t input = std::min(piece.size() - consumed, kMaxPass);
        const std::size_t room = std::min(size_ - produced_, kMaxPass);
        z.next_in = const_cast<Bytef*>(piece.data() + consumed);
        z.avail_in = static_cast<uInt>(input);
        z.next_out = out_.get() + produced_;
        z.avail_out = static_cast<uInt>(room);
        // Z_BUF_ERROR only means this pass could make no progress, so it is not treated as
        // corruption.
        const int status = inflate(&z, Z_NO_FLUSH);
        consumed += input - z.avail_in;
        produced_ += room - z.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            throw FormatError("the compressed data is corrupt");
        // Reaching limit_ means at least one byte past max_output was produced.
        if (produced_ == limit_)
            throw FormatError("the data inflates beyond " + std::to_string(max_output_) + " bytes");
        ended_ = status == Z_STREAM_END;
        // Room left over means zlib stopped for want of input, not of space.
        if (consumed == piece.size() && z.avail_out != 0)
            return;
    }
}

ByteView Inflater::Finish() const {
    // The view points into out_, so it is valid only while this Inflater lives.
    if (!ended_)
        throw FormatError("the compressed data ends early");
    return ByteView(out_.get(), produced_);
}

Bytes InflateZlib(ByteView compressed, std::int64_t max_output) {
    Inflater inflater(compressed.size(), max_output);
    inflater.Feed(compressed);
    const ByteView out = inflater.Finish();
    return Bytes(out.begin(), out.end());
}

Bytes DeflateZlib(ByteView plain) {
    // compressBound gives the worst-case size, so a single compress2 call has room; the buffer is
    // then trimmed to the real size.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw FormatError("zlib cannot compress the data");
    out.resize(size);
    return out;
}

ReadResult ReadSkinBlock(ByteView block, std::string_view password) {
    // Copies the view, then takes the in-place overload.
    return ReadSkinBlock(Bytes(block.begin(), block.end()), password);
}

// Deciphered in place, each piece inflated while the next ones are deciphered; the block goes
// before the stream is parsed: a skin is megabytes.
ReadResult ReadSkinBlock(Bytes&& block, std::string_view password) {
    Inflater inflater(block.size(), kMaxInflatedSkin);
    config::DecryptStreamInPlace(block, password, [&](ByteView piece) { inflater.Feed(piece); });
    // Swapping with an empty vector releases the block's memory, which clear would keep allocated.
    Bytes().swap(block);
    // Cipher and inflate failures throw; only a stream error is reported inside the result.
    return ReadComponentStream(inflater.Finish());
}

Bytes BuildSkinBlock(const Object& root, std::string_view password) {
    // Write the stream, deflate it, then encipher: the reverse of ReadSkinBlock.
    return config::EncryptStreamForContent(DeflateZlib(WriteComponentStream(root)), password);
}

ImageFormat DetectImageFormat(ByteView bytes) {
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return ImageFormat::Png;
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF}))
        return ImageFormat::Jpeg;
    if (StartsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
        StartsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
        return ImageFormat::Gif;
    if (StartsWith(bytes, {'B', 'M'}))
        return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

std::optional<PictureData> ParsePictureData(ByteView data) {
    // data[0] is the class name's length, and the name must fit within the data: a length of 7
    // needs at least 8 bytes.
    if (data.empty() || data[0] >= data.size())
        return std::nullopt;
    PictureData picture;
    picture.class_name = ToString(data.subspan(1, data[0]));
    const ByteView rest = data.subspan(1 + data[0]);
    // Some writers put the image's length first: take it when it fits and an image follows.
    if (rest.size() >= 4) {
        // The first four bytes after the name are read as a candidate length.
        const std::uint32_t length = ByteReader(rest).U32(0);
        // Both tests must pass; otherwise the same bytes are tried again below as an image with no
        // length.
        if (length <= rest.size() - 4 &&
            DetectImageFormat(rest.subspan(4, length)) != ImageFormat::Unknown) {
            picture.image = rest.subspan(4, length);
            return picture;
        }
    }
    if (DetectImageFormat(rest) == ImageFormat::Unknown)
        return std::nullopt;
    picture.image = rest;
    return picture;
}

Bytes MakePictureData(ByteView image) {
    const auto short_text = [](std::string_view text) {
        // One length byte, then the name; every class name used here is short.
        Bytes bytes{static_cast<std::uint8_t>(text.size())};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    Bytes data;
    switch (DetectImageFormat(image)) {
        // Only TBitmap gets the length field, and ParsePictureData accepts data either with it or
        // without it.
        case ImageFormat::Bmp: {
            data = short_text("TBitmap");
            if (image.size() > UINT32_MAX)
                throw FormatError("the bitmap is too large");
            Bytes length(4);
            ByteWriter(length).U32(0, static_cast<std::uint32_t>(image.size()));
            data.insert(data.end(), length.begin(), length.end());
            break;
        }
        case ImageFormat::Png:
            data = short_text("TPngImage");
            break;
        case ImageFormat::Jpeg:
            data = short_text("TJPEGImage");
            break;
        case ImageFormat::Gif:
            data = short_text("TGIFImage");
            break;
        case ImageFormat::Unknown:
            throw FormatError("the picture is not a BMP, PNG, JPEG or GIF image");
    }
    data.insert(data.end(), image.begin(), image.end());
    return data;
}

}  // namespace launcher::skin
