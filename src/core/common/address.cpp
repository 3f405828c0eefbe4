/*
 * Tests whether an operator-typed address starts with one of the given schemes, then "://" and at
 * least one more character, comparing the scheme without regard to case.
 */
#include "core/common/address.hpp"

#include <algorithm>
#include <cctype>

namespace launcher {

bool HasAddressScheme(std::string_view address, std::initializer_list<std::string_view> schemes) {
    const std::size_t end = address.find("://");
    if (end == std::string_view::npos || address.size() == end + 3)
        return false;
    const std::string_view scheme = address.substr(0, end);
    return std::any_of(schemes.begin(), schemes.end(), [scheme](std::string_view known) {
        return std::equal(scheme.begin(), scheme.end(), known.begin(), known.end(),
                          [](char a, char b) {
                              // Only the address side is lowered, so a listed scheme must already
                              // be lower case.
                              return std::tolower(static_cast<unsigned char>(a)) == b;
                          });
    });
}

}  // namespace launcher
