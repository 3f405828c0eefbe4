#pragma once
// "did you mean ...?" for a misspelt name: the known name fewest single-character edits away.

#include <string>
#include <string_view>
#include <vector>

namespace launcherctl {

// The nearest of `known` to `name`, or empty when none is within a third of the name's length
// (at least two edits), so unrelated names are not offered.
std::string NearestName(std::string_view name, const std::vector<std::string>& known);

}  // namespace launcherctl
