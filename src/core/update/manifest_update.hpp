#pragma once
// The manifest update of a client folder: when the operator publishes a release manifest
// beside the packages it takes their place. It plans from the files' digests, checks the free
// space, builds every planned file and moves the client's version on only when all of them
// verified. Files the manifest does not name are never touched.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/update/mirrors.hpp"
#include "core/update/package_services.hpp"
#include "core/update/pipeline_shared.hpp"

namespace launcher::update {

struct ManifestRunSettings {
    std::filesystem::path client_dir;
    std::string win_url;                  // where the manifest is published, ending in '/'
    std::filesystem::path digest_cache;   // the launcher's private cache; empty for none
    bool repair = false;                  // read every file again instead of trusting the cache
    // Bytes free for the client folder; nothing when unknown.
    std::function<std::optional<std::int64_t>(const std::filesystem::path&)> free_space;
    // The run's choice of mirrors, when the caller keeps one to share what it learns; null: one
    // over win_url and `listed_mirrors` is made here. The manifest is fetched through it.
    MirrorChoice* mirrors = nullptr;
    // The mod information's winMirrors. The manifest's files come from these, the manifest's
    // own mirrors and win_url: an address both lists name keeps the mod information's priority,
    // and win_url ranks after every listed one unless a list names it.
    std::vector<catalogue::MirrorEntry> listed_mirrors;
};

struct ManifestOutcome {
    std::vector<std::string> errors;  // red lines
    std::vector<std::string> notes;   // ordinary lines (the end line)
    int files_installed = 0;
    std::int64_t fetched_bytes = 0;
    int files_read = 0;     // client files whose contents were read to plan
    bool complete = false;  // every file of the manifest verified
};

// The free space std::filesystem reports.
std::optional<std::int64_t> FreeSpace(const std::filesystem::path& folder);

// Nothing when no manifest is published (the packages then run as before). The manifest is
// taken from the first mirror that serves one a keyed launcher accepts; one it refuses on every
// mirror, or one that cannot be read, ends with a red line and no change.
std::optional<ManifestOutcome> RunManifestUpdate(const ManifestRunSettings& settings,
                                                 PackageServices& services,
                                                 PipelineShared& shared,
                                                 const std::atomic<bool>& cancel);

}  // namespace launcher::update
