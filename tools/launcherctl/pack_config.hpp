#pragma once
// The configuration `pack` writes into a launcher: read from the operator's JSON document and
// checked for values that would give players a broken launcher.

#include <string>
#include <string_view>

#include "check_report.hpp"
#include "core/config/exe_structure.hpp"

namespace launcherctl {

// Throws launcher::FormatError naming the file `name` and the reason (for broken JSON its line
// and column) when the document is no configuration object, names an unknown key (with the
// nearest known one), holds a value of the wrong kind or a value the launcher cannot work with,
// or a text that `codepage` cannot hold or its record field has no room for.
// Findings about values that work but are seldom meant (local mode) or that the launcher cannot
// use (an address it cannot fetch) go to `findings`.
launcher::config::TExecutableStructure ReadPackConfig(const std::string& json_text,
                                                      const std::string& name,
                                                      std::string_view codepage,
                                                      CheckReport& findings);

}  // namespace launcherctl
