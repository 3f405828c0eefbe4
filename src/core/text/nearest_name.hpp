#pragma once
// "did you mean ...?" for a misspelt name: the known name fewest single-character edits away.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::text {

struct NearestNameRule {
    // A name of N characters may be max(2, N / length_per_edit) edits away, so unrelated names
    // are not offered.
    std::size_t length_per_edit = 3;
    bool ignore_case = false;
};

std::optional<std::string> NearestName(std::string_view name,
                                       const std::vector<std::string>& known,
                                       NearestNameRule rule);

}  // namespace launcher::text
