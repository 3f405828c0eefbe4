#include "core/skin/skin_block.hpp"

#include <zlib.h>

#include <cstring>

#include "core/config/blowfish.hpp"

namespace launcher::skin {

ReadResult ReadSkinBlock(ByteView block, std::string_view password) {
    const Bytes plain = config::DecryptStream(block, password);
    return ReadComponentStream(InflateZlib(plain, kMaxInflatedSkin));
}

Bytes BuildSkinBlock(const Object& root, std::string_view password) {
    return config::EncryptStream(DeflateZlib(WriteComponentStream(root)), password);
}

Bytes InflateZlib(ByteView compressed, std::int64_t max_output) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw FormatError("zlib cannot start");
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    Bytes out;
    std::uint8_t chunk[16384];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (static_cast<std::int64_t>(out.size()) > max_output) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            status = Z_DATA_ERROR;
            break;
        }
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) throw FormatError("skin data is not a whole zlib stream");
    return out;
}

Bytes DeflateZlib(ByteView plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 9) != Z_OK)
        throw FormatError("zlib cannot compress");
    out.resize(size);
    return out;
}

ImageFormat DetectImageFormat(ByteView b) {
    auto starts = [&](std::string_view sig) {
        return b.size() >= sig.size() && std::memcmp(b.data(), sig.data(), sig.size()) == 0;
    };
    if (starts("BM")) return ImageFormat::Bmp;
    if (starts("\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
    if (starts("\xFF\xD8\xFF")) return ImageFormat::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return ImageFormat::Gif;
    return ImageFormat::Unknown;
}

std::optional<PictureData> ParsePictureData(ByteView data) {
    if (data.empty() || data[0] == 0 || data[0] >= data.size()) return std::nullopt;
    const std::size_t name_end = 1 + data[0];
    PictureData picture{std::string(data.begin() + 1, data.begin() + name_end), {}};
    ByteView rest = data.subspan(name_end);
    if (rest.size() >= 4) {
        const std::uint32_t length = rest[0] | rest[1] << 8 | rest[2] << 16 | std::uint32_t(rest[3]) << 24;
        if (length <= rest.size() - 4 && DetectImageFormat(rest.subspan(4)) != ImageFormat::Unknown) {
            picture.image = rest.subspan(4, length);
            return picture;
        }
    }
    if (DetectImageFormat(rest) == ImageFormat::Unknown) return std::nullopt;
    picture.image = rest;
    return picture;
}

Bytes MakePictureData(ByteView image) {
    std::string name;
    switch (DetectImageFormat(image)) {
        case ImageFormat::Bmp: name = "TBitmap"; break;
        case ImageFormat::Png: name = "TPngImage"; break;
        case ImageFormat::Jpeg: name = "TJPEGImage"; break;
        case ImageFormat::Gif: name = "TGIFImage"; break;
        case ImageFormat::Unknown: name = "TPicture"; break;
    }
    Bytes out{static_cast<std::uint8_t>(name.size())};
    out.insert(out.end(), name.begin(), name.end());
    if (name == "TBitmap") {
        const auto n = static_cast<std::uint32_t>(image.size());
        out.insert(out.end(), {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)});
    }
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace launcher::skin
