#pragma once
// Addresses typed by operators (configuration, skins, catalogues): which schemes they use.

#include <initializer_list>
#include <string_view>

namespace launcher {

// Whether `address` is "SCHEME://" and something more for one of `schemes` (lower case), the
// scheme compared without regard to case.
bool HasAddressScheme(std::string_view address, std::initializer_list<std::string_view> schemes);

}  // namespace launcher
