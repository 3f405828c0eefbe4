#pragma once
// The files and manifest of one release, as the operator uploads them: OUT/mod_tarn_manifest.json
// and a copy of every client file under OUT/mod_tarn_files/. A file whose published copy still
// has its size and time is taken from the previous manifest instead of being read again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/update/manifest.hpp"

namespace launcherctl {

struct ReleaseInput {
    std::filesystem::path client;
    std::filesystem::path out;
    std::string version;
    std::optional<std::uint64_t> release;  // default: the previous one, raised when changed
    std::int64_t block_size = launcher::update::kDefaultBlockSize;
    std::vector<launcher::catalogue::MirrorEntry> mirrors;  // more hosts serving the files
};

struct ReleaseMade {
    launcher::update::Manifest manifest;
    int files_read = 0;     // read and copied; the rest came from the previous manifest
    int files_removed = 0;  // published copies of files the client no longer has
};

// Throws launcher::IoError or launcher::FormatError; the previous publication stays whole
// until the new manifest replaces it.
ReleaseMade MakeRelease(const ReleaseInput& input);

}  // namespace launcherctl
