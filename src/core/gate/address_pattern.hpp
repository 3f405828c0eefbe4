#pragma once
// Tells a dotted IPv4 address from a host name, with the regular expression the combo-box path
// of the gate link has always used.

#include <string_view>

namespace launcher::gate {

// Whether a dotted IPv4 address occurs anywhere in the text. Throws SettingError only if the
// built-in pattern does not compile.
bool ContainsDottedIpv4(std::string_view text);

}  // namespace launcher::gate
