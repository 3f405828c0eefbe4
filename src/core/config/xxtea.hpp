#pragma once
// XXTEA (Corrected Block TEA) encipher and the enciphered env.json file the game client reads.

#include <string>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::config {

// The data as little-endian words followed by a word holding the data length, enciphered with
// the key's first 16 bytes (zero-filled). Empty data gives empty output.
Bytes XxteaEncrypt(ByteView data, ByteView key);

// Writes the tag "4meJnPyl" and the XXTEA cipher text of the UTF-8 JSON text under `key`
// (the profile's [envjson] key). Throws IoError when the file cannot be written.
void WriteEncryptedFile(const std::string& path, std::string_view json_text, std::string_view key);

}  // namespace launcher::config
