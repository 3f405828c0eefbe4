#pragma once
// The published catalogue fetched the way the launcher fetches it: the mod information from the
// main address or a backup, the server list it names, the version document, packages and release
// manifest under its winURL, each update item and the launcher's own update. Prints what it fetched on standard
// output; what a player would hit goes into the report.

#include <string>
#include <vector>

#include "check_report.hpp"
#include "core/trust/minisign.hpp"
#include "published_manifest.hpp"

namespace launcherctl {

// `addresses`: the main address first, then the backups. With `keys`, whatever a launcher packed
// with them refuses is reported by that launcher's own rules: a document without a signature it
// accepts, records without the sha256 and size it checks a download by. `blocks`: how many
// blocks of a published release manifest's files are fetched and checked.
void CheckPublishedCatalogue(const std::vector<std::string>& addresses,
                             const std::vector<launcher::trust::PublicKey>& keys,
                             BlockCheck blocks, CheckReport& report);

}  // namespace launcherctl
