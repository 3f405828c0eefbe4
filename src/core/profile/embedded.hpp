#pragma once

#include <string_view>

namespace launcher::profile {

// The profile text compiled in at build time (generated; see cmake/EmbedProfile.cmake).
std::string_view EmbeddedProfileText();
// Its fingerprint, worked out when it was compiled in and kept in the program's bytes behind
// kFingerprintMark.
std::string_view EmbeddedProfileFingerprint();

}  // namespace launcher::profile
