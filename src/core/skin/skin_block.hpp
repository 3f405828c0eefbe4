#pragma once
// The skin block a launcher file carries: a component stream, zlib-compressed, then enciphered
// with the stream cipher and the profile's skin password. And the picture data of image
// properties.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/bytes.hpp"
#include "core/skin/component_stream.hpp"

namespace launcher::skin {

// Inflated skins larger than this are refused, so a small block cannot exhaust memory.
inline constexpr std::int64_t kMaxInflatedSkin = 256 * 1024 * 1024;

// Throws CipherError or FormatError when the block cannot be deciphered or inflated; a stream
// that ends early is not an error here (see ReadResult::error).
ReadResult ReadSkinBlock(ByteView block, std::string_view password);
// The same, releasing the block once deciphered.
ReadResult ReadSkinBlock(Bytes&& block, std::string_view password);
Bytes BuildSkinBlock(const Object& root, std::string_view password);

// Throws FormatError for corrupt or incomplete data and for output beyond `max_output`.
Bytes InflateZlib(ByteView compressed, std::int64_t max_output);
Bytes DeflateZlib(ByteView plain);

// The same fed in pieces, straight into a buffer the inflater owns, which grows by doubling
// (so no piece is copied twice) from a size guessed from the compressed size. Feed throws
// FormatError for corrupt data and output beyond `max_output`; bytes after the end of the
// stream are ignored. Finish throws FormatError when the stream has not ended, else gives the
// inflated bytes, valid while the inflater lives.
class Inflater {
  public:
    Inflater(std::size_t compressed_size, std::int64_t max_output);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    void Feed(ByteView piece);
    ByteView Finish() const;

  private:
    void Grow();

    struct InflateStream;
    std::unique_ptr<InflateStream> stream_;
    std::int64_t max_output_;
    // One byte beyond the limit tells output that ends exactly at it from output that goes on.
    std::size_t limit_;
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> out_;
    std::size_t produced_ = 0;
    bool ended_ = false;
};

// What kind of image file the bytes start with, by signature.
enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Gif };
ImageFormat DetectImageFormat(ByteView bytes);

// A picture's stored data: a short text naming the image class ("TBitmap", "TPngImage",
// "TJPEGImage", "TGIFImage", ...), for some kinds a 32-bit length, then the image file bytes.
struct PictureData {
    std::string class_name;
    ByteView image;  // points into the parsed bytes
};
// Null when the bytes do not hold a class name followed by an image of a known format.
std::optional<PictureData> ParsePictureData(ByteView data);
// Class name chosen from the image format; TBitmap gets its 32-bit length. Throws FormatError
// when the bytes are not a BMP, PNG, JPEG or GIF image.
Bytes MakePictureData(ByteView image);

}  // namespace launcher::skin
