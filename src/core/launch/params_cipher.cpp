/*
 * Turns the game parameter record into its enciphered text and back with the Blowfish codec and
 * Base64.
 */
#include "core/launch/params_cipher.hpp"

#include "core/config/base64.hpp"
#include "core/config/blowfish.hpp"

namespace launcher::launch {

std::string EncipherStartGameParams(ByteView record, std::string_view password) {
    return config::EncryptBuffer(record, password);
}

Bytes DecipherStartGameParams(std::string_view text, std::string_view password) {
    // The text is Base64-decoded before decrypting, because the encipher side returns the IV and
    // cipher text in Base64 form.
    return config::DecryptStream(config::Base64Decode(text), password);
}

}  // namespace launcher::launch
