#pragma once
// The client files a published release manifest names, checked on their server the way a
// launcher fetches them: each present with the size the manifest names, and blocks fetched by
// byte range against their sha256. Every fault names the file's address (and the block).

#include <string>

#include "check_report.hpp"
#include "core/update/manifest.hpp"

namespace launcherctl {

enum class BlockCheck {
    kSample,  // a few blocks spread over the files, the same ones on every run
    kEvery,   // every block of every file, streamed, and each file's whole sha256
};

// `base`: where the files are published, ending in '/': where the manifest is, or one of the
// mirrors it lists (`manifest_url` names it then). One connection serves every request, so a
// client of thousands of files is checked in seconds.
void CheckManifestFiles(const launcher::update::Manifest& manifest, const std::string& base,
                        BlockCheck blocks, CheckReport& report,
                        const std::string& manifest_url = {});

}  // namespace launcherctl
