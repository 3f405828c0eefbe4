#pragma once
// The manifest of a client folder as the operator publishes it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/update/block_digests.hpp"
#include "core/update/manifest.hpp"

namespace launcher::update {

struct ClientFile {
    std::string path;  // relative, '/' between folders
    std::filesystem::path full;
    FileStamp stamp;
};

// Every regular file under `folder`, ordered by path. Throws FormatError for a name a manifest
// cannot carry (not UTF-8, a backslash, a control character) and IoError for an unreadable
// folder.
std::vector<ClientFile> ListClientFiles(const std::filesystem::path& folder);

// The entry of a file, from `known` when it gives one (a digest made earlier for the same
// stamp), else by reading it. Throws IoError when the file cannot be read.
using KnownEntryFn = std::function<std::optional<ManifestFile>(const ClientFile&)>;
ManifestFile ManifestEntry(const ClientFile& file, std::int64_t block_size,
                           const KnownEntryFn& known = {});

}  // namespace launcher::update
