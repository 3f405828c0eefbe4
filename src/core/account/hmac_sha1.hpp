#pragma once
// HMAC-SHA1 (RFC 2104), the signature the account service checks on a registration.

#include <string>
#include <string_view>

namespace launcher::account {

// The 20-byte digest of `message` under `key`, as 40 lower-case hexadecimal digits.
// Throws CipherError when the library fails.
std::string HmacSha1Hex(std::string_view key, std::string_view message);

}  // namespace launcher::account
