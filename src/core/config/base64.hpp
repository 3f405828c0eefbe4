#pragma once
// Standard Base64 (RFC 4648): "=" padding, no line breaks.

#include <string>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::config {

std::string Base64Encode(ByteView bytes);
// Throws FormatError on a character outside the alphabet or a length that is not a multiple of 4.
Bytes Base64Decode(std::string_view text);

}  // namespace launcher::config
