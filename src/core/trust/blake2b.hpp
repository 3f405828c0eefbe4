#pragma once
// BLAKE2b (RFC 7693) with any output length from 1 to 64 bytes. OpenSSL 3.0 offers only the
// 64-byte form, and minisign's secret-key checksum is the unkeyed 32-byte one.

#include "core/common/bytes.hpp"

namespace launcher::trust {

Bytes Blake2b(ByteView message, std::size_t output_size);

}  // namespace launcher::trust
