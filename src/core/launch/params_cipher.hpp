#pragma once
// The enciphered form of the game parameter record: Base64 of the Blowfish codec's IV and
// cipher text under the game-parameter password (the profile's [blowfish] game_param_password).
// A 764-byte record gives 1032 characters.

#include <string>
#include <string_view>

#include "core/common/bytes.hpp"

namespace launcher::launch {

std::string EncipherStartGameParams(ByteView record, std::string_view password);
// Throws FormatError when the text is not Base64.
Bytes DecipherStartGameParams(std::string_view text, std::string_view password);

}  // namespace launcher::launch
