#pragma once
// The release keys `pack` stores in a launcher, and what `inspect` shows of them.

#include <string>
#include <vector>

#include "command.hpp"
#include "core/config/appended_config.hpp"
#include "core/trust/minisign.hpp"

namespace launcherctl {

// --release-key CURRENT.pub[,NEXT.pub]; none with --no-release-key; otherwise the keys of the
// packed launcher being re-packed (none for a launcher program as built).
std::vector<launcher::trust::PublicKey> PackReleaseKeys(const Args& args,
                                                        const std::string& base_path,
                                                        const launcher::config::ConfigKeys& cipher);

// The key ids a launcher file carries, as minisign prints them.
std::vector<std::string> ReleaseKeyIds(const launcher::config::FileBytes& file,
                                       const launcher::config::ConfigKeys& cipher);

}  // namespace launcherctl
