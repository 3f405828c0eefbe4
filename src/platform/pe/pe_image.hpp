#pragma once
// Locating the version resource (RT_VERSION) of a Windows PE image, 32- or 64-bit.

#include <optional>

#include "core/common/bytes.hpp"

namespace launcher::pe {

// True when the bytes start with an MZ header that leads to a "PE\0\0" signature.
bool IsPeImage(ByteView file);

// The bytes of the first RT_VERSION resource (first name, first language); nothing when the
// image has none. Throws FormatError when the image is malformed.
std::optional<ByteView> FindVersionResource(ByteView file);

}  // namespace launcher::pe
