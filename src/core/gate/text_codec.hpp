#pragma once
// The gate's 6-bit text encoding of bytes: the bit order of Base64 over the gate alphabet.
// The decoder is deliberately lenient in the way the gate's peers expect: a character outside
// the alphabet counts as value 63, '=' in the first or second position of a group as 0, a pad
// ends only its own group, and CR or LF is skipped only where a group would begin.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/common/bytes.hpp"
#include "core/gate/alphabet.hpp"

namespace launcher::gate {

// Four characters for every three bytes; a final one or two bytes give "xx==" or "xxx=".
std::string GateEncodeBytes(const GateAlphabet& alphabet, ByteView bytes);

// Decodes into `out` and returns the number of bytes written. Bytes that do not fit are
// dropped: the buffer is never written past its end. A final group shorter than four characters
// decodes as if padded with '=' (two or three characters give one or two bytes); a single
// trailing character holds no whole byte and gives nothing.
std::size_t GateDecodeBytes(const GateAlphabet& alphabet, std::string_view text,
                            std::span<std::uint8_t> out);
// The whole decoded byte sequence.
Bytes GateDecodeBytes(const GateAlphabet& alphabet, std::string_view text);

// The encoding of the UTF-8 bytes of `utf8`.
std::string GateEncodeText(const GateAlphabet& alphabet, std::string_view utf8);
// The decoded bytes read as UTF-8; invalid sequences become U+FFFD.
std::string GateDecodeText(const GateAlphabet& alphabet, std::string_view text);

}  // namespace launcher::gate
