#pragma once
// A release manifest and its files written into a publication folder, as `release make` and
// `packages publish --manifest` write them: the two folders checked before anything is written,
// a line saying what was written, and the manifest signed when a key is given.

#include <ostream>
#include <vector>

#include "command.hpp"
#include "core/trust/minisign.hpp"
#include "release_make.hpp"
#include "release_signing.hpp"

namespace launcherctl {

// Throws UsageError when the client is no folder or one folder holds the other (a publication
// inside the client would publish itself). Makes the publication folder when it is missing.
void RequireReleaseFolders(const ReleaseInput& input);

// The manifest's mirrors from each "--mirror URL[=PRIORITY]", in the order given (priority 0
// when none is given). Throws UsageError for an address a launcher would skip, or too many.
std::vector<launcher::catalogue::MirrorEntry> MirrorOptions(const Args& args);
OptionHelp MirrorOptionHelp();

// Writes the release and says so on `out`. With `key`, signs the manifest by `terms`, the
// release being the manifest's own.
ReleaseMade PublishRelease(const ReleaseInput& input, const launcher::trust::SecretKey* key,
                           SigningTerms terms, std::ostream& out);

}  // namespace launcherctl
