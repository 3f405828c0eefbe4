#pragma once
// The passwords of the message coder: the operator's default one, and the key a server entry
// carries in enciphered form.

#include <string_view>

#include "core/gate/message_coder.hpp"

namespace launcher::profile {
class Profile;
}

namespace launcher::gate {

// The coder with "[gate] alphabet" and "[gate] default_coder_password" of the profile (the
// password in the profile's ANSI code page). Throws SettingError when either is missing or bad.
TMessageCoder CreateDefaultCoder(const profile::Profile& profile);

// Deciphers a server's key text (Base64 of the Blowfish string cipher) with the key-text
// password. A non-empty result, in the ANSI code page, becomes the coder's password; an empty
// one leaves the password in force. Throws FormatError when the key text is not Base64.
void SetCoderKey(TMessageCoder& coder, std::string_view server_key_text,
                 std::string_view key_text_password, std::string_view codepage);

}  // namespace launcher::gate
