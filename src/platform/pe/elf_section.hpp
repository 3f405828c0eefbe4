#pragma once
// Locating a named section of a little-endian ELF file, 32- or 64-bit.

#include <optional>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::pe {

bool IsElfImage(ByteView file);

// The contents of the first section called `name`; nothing when there is none (or the file is
// not a little-endian ELF file). Throws FormatError when the section table is malformed.
std::optional<ByteView> FindElfSection(ByteView file, std::string_view name);

}  // namespace launcher::pe
