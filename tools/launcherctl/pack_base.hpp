#pragma once
// The program `pack` appends a configuration to: a launcher program as built, or a packed
// launcher whose appended skin, record and trailer are replaced rather than stacked.

#include <string>

namespace launcherctl {

struct PackBase {
    std::string image;        // the launcher program's bytes, without any appended area
    bool was_packed = false;  // the file carried a configuration, now dropped
};

// Throws launcher::FormatError when the file is not a launcher program (it carries no launcher
// version block) unless `force` is set, and when a packed launcher's trailer is damaged.
PackBase ReadPackBase(const std::string& path, bool force);

}  // namespace launcherctl
