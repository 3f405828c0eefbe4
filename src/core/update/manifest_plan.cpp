/*
 * Turns a manifest and the digests of the client's copies into a plan of which files to rebuild
 * and where each of their blocks comes from. PlanManifest gathers local digests in parallel, skips
 * files whose size and block digests already match, and hands the rest to PlanFile. PlanFile
 * prefers a verified part, then an old block with the same digest, and otherwise counts the block
 * as fetched.
 */
#include "core/update/manifest_plan.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "core/common/parallel.hpp"

namespace launcher::update {

std::int64_t BlockOffset(const Manifest& manifest, std::int64_t index) {
    // Blocks start at whole multiples of block_size: with block_size 1000, block 3 starts at 3000.
    return index * manifest.block_size;
}

std::int64_t BlockLength(const Manifest& manifest, const ManifestFile& file, std::int64_t index) {
    // Only the last block can be short: a 2500-byte file with block_size 1000 gives block 2 the
    // length min(1000, 2500 - 2000) = 500.
    return std::min(manifest.block_size, file.size - BlockOffset(manifest, index));
}

namespace {

// Any block of the old file, at a block boundary, whose digest a new block has: a block that
// stayed where it was, or one moved by whole blocks.
FilePlan PlanFile(const Manifest& manifest, const ManifestFile& file,
                  const std::optional<FileDigests>& local, const std::set<std::int64_t>& parts) {
    // emplace keeps the first offset when the old file repeats a digest, so duplicate blocks map
    // to their earliest position.
    std::map<Digest, std::int64_t> local_blocks;
    if (local) {
        for (std::size_t i = 0; i < local->blocks.size(); ++i)
            local_blocks.emplace(local->blocks[i], BlockOffset(manifest, static_cast<std::int64_t>(i)));
    }
    FilePlan plan{&file, {}, 0};
    plan.blocks.resize(file.blocks.size());
    for (std::size_t i = 0; i < file.blocks.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        BlockSource& source = plan.blocks[i];
        // A verified part wins over a local copy, and it adds nothing to fetch_bytes.
        if (parts.count(index)) {
            source.origin = BlockOrigin::kPart;
        } else if (const auto found = local_blocks.find(file.blocks[i]);
                   found != local_blocks.end()) {
            source = {BlockOrigin::kLocal, found->second};
        } else {
            // The block stays kFetch from its default BlockSource, and its true length counts
            // toward the file's fetch total.
            plan.fetch_bytes += BlockLength(manifest, file, index);
        }
    }
    return plan;
}

}  // namespace

ManifestPlan PlanManifest(const Manifest& manifest, const LocalDigestsFn& local,
                          const VerifiedPartsFn& verified_parts, std::size_t workers) {
    std::vector<std::optional<FileDigests>> found(manifest.files.size());
    // Each call may read a whole file, so calls run on `workers` threads, and each thread writes
    // only its own slot of `found`.
    ForEachIndex(found.size(), workers, [&](std::size_t index, std::size_t) {
        found[index] = local(manifest.files[index]);
    });
    ManifestPlan plan;
    for (std::size_t index = 0; index < found.size(); ++index) {
        const ManifestFile& file = manifest.files[index];
        const std::optional<FileDigests>& digests = found[index];
        // Every block named by the manifest: the same bytes as its whole digest would show.
        if (digests && digests->size == file.size && digests->blocks == file.blocks)
            continue;
        plan.files.push_back(PlanFile(manifest, file, digests, verified_parts(file)));
        plan.fetch_bytes += plan.files.back().fetch_bytes;
        // The whole size counts even when every block is local, because the file is built whole
        // before it replaces the old one.
        plan.write_bytes += file.size;
    }
    return plan;
}

}  // namespace launcher::update
