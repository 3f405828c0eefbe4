#pragma once
// The Blowfish codec shared with the configuration tool, the login gate and the game client:
// key from the password's UTF-16LE bytes (SHA-1 of them when longer than 56 bytes), an 8-byte
// IV in front of the cipher text, and a cipher text exactly as long as the plain text.
// Passwords are UTF-8 text here. All functions are pure and thread-safe; each throws CipherError
// for an empty password.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::config {

using BlowfishIv = std::array<std::uint8_t, 8>;

// The Blowfish key bytes derived from a password.
Bytes BlowfishKey(std::string_view password);

// IV from a cryptographically secure source. Empty plain text gives empty output.
Bytes EncryptStream(ByteView plain, std::string_view password);
Bytes EncryptStreamWithIv(ByteView plain, std::string_view password, const BlowfishIv& iv);
// IV derived from the password and the plain text (HMAC-SHA256), so the same input gives the
// same bytes: for files an operator compares from one build to the next.
Bytes EncryptStreamForContent(ByteView plain, std::string_view password);
// Input of 8 bytes or fewer gives empty output.
Bytes DecryptStream(ByteView cipher, std::string_view password);
// The same in place: the plain text replaces the cipher text after the IV, which stays. `use`
// gets the plain text in pieces, in order, on the calling thread, each as soon as it is ready:
// a large stream is deciphered in pieces on two threads, so the caller works on the first
// while later ones are deciphered. An exception from `use` stops the deciphering and is passed
// on. Input of 8 bytes or fewer gives no pieces.
void DecryptStreamInPlace(std::span<std::uint8_t> stream, std::string_view password,
                          const std::function<void(ByteView)>& use);

// Enciphers the text's UTF-16LE code units; Base64 of IV + cipher text.
std::string EncryptString(std::string_view text, std::string_view password);
// Base64-decodes, deciphers, reads UTF-16LE (odd final byte dropped). Throws FormatError on
// text that is not Base64.
std::string DecryptString(std::string_view base64, std::string_view password);
// Base64 of IV + cipher text of the bytes.
std::string EncryptBuffer(ByteView bytes, std::string_view password);

}  // namespace launcher::config
