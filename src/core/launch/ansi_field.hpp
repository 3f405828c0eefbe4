#pragma once
// Length-prefixed text fields of fixed-layout records: one length byte, then at most `max`
// bytes of the text in the ANSI code page, zero bytes after it.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::launch {

// Writes the UTF-8 text cut to the whole characters that fit into `max` bytes, so a
// double-byte character is never split.
void PutAnsiField(ByteWriter& out, std::size_t offset, std::size_t max, std::string_view utf8,
                  std::string_view codepage);

// The field's text in UTF-8; a length byte above `max` reads as `max` bytes.
std::string ReadAnsiField(const ByteReader& in, std::size_t offset, std::size_t max,
                          std::string_view codepage);

}  // namespace launcher::launch
