/*
 * Builds the default message coder from the profile and swaps in a server's deciphered key when
 * there is one.
 */
#include "core/gate/coder_key.hpp"

#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"
#include "core/text/encoding.hpp"

namespace launcher::gate {

TMessageCoder CreateDefaultCoder(const profile::Profile& profile) {
    const std::string password = profile.Require("gate", "default_coder_password");
    return TMessageCoder(LoadGateAlphabet(profile),
                         text::Utf8ToAnsi(password, profile.AnsiCodepage()));
}

void SetCoderKey(TMessageCoder& coder, std::string_view server_key_text,
                 std::string_view key_text_password, std::string_view codepage) {
    const std::string key = config::DecryptString(server_key_text, key_text_password);
    // Skipping an empty result keeps the password already set, such as the default one.
    if (!key.empty())
        coder.SetPassWord(text::Utf8ToAnsi(key, codepage));
}

}  // namespace launcher::gate
