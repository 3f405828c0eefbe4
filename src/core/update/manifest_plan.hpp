#pragma once
// What a manifest update has to do: the files that are missing or differ, and for each of them
// where every block comes from (the old file, a verified piece of an earlier run, or the
// server).

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/update/block_digests.hpp"
#include "core/update/manifest.hpp"

namespace launcher::update {

enum class BlockOrigin {
    kFetch,  // from the server
    kLocal,  // copied from the old file at `local_offset`
    kPart,   // verified already in the temporary file of an earlier run
};

struct BlockSource {
    BlockOrigin origin = BlockOrigin::kFetch;
    std::int64_t local_offset = 0;
};

struct FilePlan {
    const ManifestFile* file = nullptr;
    std::vector<BlockSource> blocks;  // one per block of the file
    std::int64_t fetch_bytes = 0;
};

struct ManifestPlan {
    std::vector<FilePlan> files;
    std::int64_t fetch_bytes = 0;  // from the server
    std::int64_t write_bytes = 0;  // written to temporary files before they replace the old
};

// The byte range of block `index` of `file`.
std::int64_t BlockOffset(const Manifest& manifest, std::int64_t index);
std::int64_t BlockLength(const Manifest& manifest, const ManifestFile& file, std::int64_t index);

// `local` gives the digests of the client's copy of a file (nothing when it has none), called
// from `workers` threads at once; `verified_parts` the blocks of each file's temporary file an
// earlier run verified.
using LocalDigestsFn = std::function<std::optional<FileDigests>(const ManifestFile&)>;
using VerifiedPartsFn = std::function<std::set<std::int64_t>(const ManifestFile&)>;
ManifestPlan PlanManifest(const Manifest& manifest, const LocalDigestsFn& local,
                          const VerifiedPartsFn& verified_parts, std::size_t workers = 1);

}  // namespace launcher::update
