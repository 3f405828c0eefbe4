#pragma once
// The program `pack` appends a configuration to: a launcher program as built, or a packed
// launcher whose appended skin, record and trailer are replaced rather than stacked.

#include <optional>
#include <string>

#include "core/common/bytes.hpp"
#include "core/profile/profile.hpp"

namespace launcherctl {

// What a packed launcher carries besides its record, for a new pack to keep.
struct PackedContents {
    launcher::Bytes skin;  // the skin block; empty when it carries none
};

struct PackBase {
    std::string path;
    std::string file;   // the whole file as read
    std::string image;  // the launcher program's bytes, without any appended area
    bool was_packed = false;
};

// Throws launcher::FormatError when the file is not a launcher program (it carries no launcher
// version block) unless `force` is set, when it was built with another profile than `profile`
// (or carries no profile fingerprint, unless `force` is set), and when a packed launcher's
// trailer or skin range is damaged.
PackBase ReadPackBase(const std::string& path, bool force, const launcher::profile::Profile& profile);

// What the packed launcher `base` carries, read with the profile it was packed with. Throws
// launcher::FormatError when its record places the skin outside its appended area.
PackedContents ReadPackedContents(const PackBase& base, const launcher::profile::Profile& profile);

// Throws launcher::FormatError when `program` carries the fingerprint of another profile.
void RequireProfile(const std::string& path, const std::string& program,
                    const launcher::profile::Profile& profile);

}  // namespace launcherctl
