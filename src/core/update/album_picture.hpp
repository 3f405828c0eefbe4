#pragma once
// Files published as a series of 24-bit BMP pictures: each picture's pixel bytes carry a slice of
// the file. The top row starts with the slice length (little-endian signed 32-bit) and two unused
// bytes; the payload follows, row by row, in each row's first width × 3 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace launcher::update {

// Appends the payload of one picture to `out`. False, with `out` unchanged, when the bytes are not
// a complete uncompressed 24-bit BMP, or the stored length is negative. A stored length beyond the
// picture's capacity yields the whole capacity.
bool AppendPicturePayload(std::span<const std::uint8_t> bmp, std::vector<std::uint8_t>& out);

// Payload bytes one picture of that size carries; 0 when the width cannot hold the length field.
std::int64_t PictureCapacity(std::int32_t width, std::int32_t rows);

// A bottom-up 24-bit BMP of `width` pixels carrying `payload`, with just enough rows.
// Width must be at least 2.
std::vector<std::uint8_t> EncodePicture(std::span<const std::uint8_t> payload, std::int32_t width);

// Indexes of `names` in ascending name order, letters compared without regard to ASCII case;
// names equal in that sense keep their original order.
std::vector<std::size_t> PictureOrder(const std::vector<std::string>& names);

}  // namespace launcher::update
