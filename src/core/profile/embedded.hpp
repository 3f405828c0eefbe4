#pragma once

#include <string_view>

namespace launcher::profile {

// The profile text compiled in at build time (generated; see cmake/EmbedProfile.cmake).
std::string_view EmbeddedProfileText();

}  // namespace launcher::profile
