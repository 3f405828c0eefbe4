#pragma once
// Locating a named section of a little-endian ELF file, 32- or 64-bit.

#include <optional>
#include <string_view>

#include "core/common/bytes.hpp"
#include "platform/pe/image_source.hpp"

namespace launcher::pe {

bool IsElfImage(const ImageSource& image);

// The contents of the first section called `name`; nothing when there is none (or the file is
// not a little-endian ELF file). Reads only the header, the section table, the name table and
// that section. Throws FormatError when the section table is malformed.
std::optional<Bytes> FindElfSection(const ImageSource& image, std::string_view name);

}  // namespace launcher::pe
