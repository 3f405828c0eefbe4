#pragma once
// Locating the version resource (RT_VERSION) of a Windows PE image, 32- or 64-bit.

#include <optional>

#include "core/common/bytes.hpp"
#include "platform/pe/image_source.hpp"

namespace launcher::pe {

// True when the image starts with an MZ header that leads to a "PE\0\0" signature.
bool IsPeImage(const ImageSource& image);

// The bytes of the first RT_VERSION resource (first name, first language); nothing when the
// image has none. Reads only the headers, the section table and the resource directory.
// Throws FormatError when the image is malformed.
std::optional<Bytes> FindVersionResource(const ImageSource& image);

}  // namespace launcher::pe
