#pragma once

#include <string_view>

namespace launcher::profile {

// The profile text compiled in at build time (generated; see cmake/EmbedProfile.cmake).
std::string_view EmbeddedProfileText();
// Its fingerprint, worked out when it was compiled in and kept in the program's bytes behind
// kFingerprintMark.
std::string_view EmbeddedProfileFingerprint();
// The fingerprint of the public development profile (profiles/dev.ini) of this source tree.
std::string_view DevelopmentProfileFingerprint();

// Said of every program built with the development profile: its secrets are published.
inline constexpr std::string_view kDevelopmentProfileNotice =
    "not for release: built with the public development profile";

}  // namespace launcher::profile
