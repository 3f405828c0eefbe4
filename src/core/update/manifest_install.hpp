#pragma once
// Builds one planned file: blocks the old file has are copied, the others fetched with byte
// ranges (adjacent blocks in one request), each block checked against its digest before it is
// written into the temporary file beside the target; the whole file is checked, then renamed
// into place. Nothing unverified ever replaces a player's file. A range that fails or brings a
// block that does not verify goes on, from that block, on another mirror.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/update/block_digests.hpp"
#include "core/update/manifest.hpp"
#include "core/update/manifest_journal.hpp"
#include "core/update/manifest_plan.hpp"
#include "core/update/mirrors.hpp"
#include "core/update/package_services.hpp"

namespace launcher::update {

struct InstallContext {
    const Manifest& manifest;
    std::filesystem::path folder;  // the client folder
    MirrorChoice& mirrors;         // where its files are published
    PackageServices& services;
    ManifestJournal& journal;
    DigestCache& cache;
    const std::atomic<bool>& cancel;
    std::function<void(std::int64_t bytes)> fetched;  // bytes verified from the server
};


// Nothing when the file is in place and verified; otherwise why not (English, for the line
// that names the file). Never throws.
std::optional<std::string> InstallFile(const InstallContext& context, const FilePlan& plan);

}  // namespace launcher::update
