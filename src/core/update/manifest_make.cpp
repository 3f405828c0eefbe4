/*
 * Turns a client folder into manifest entries: ListClientFiles walks it recursively, keeps regular
 * files with their stamp and a '/'-separated relative path that must be UTF-8 and publishable,
 * sorted by path; ManifestEntry takes the callback's entry when it gives one, else reads the
 * file's digests.
 */
#include "core/update/manifest_make.hpp"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/common/error.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

std::string RelativeText(const fs::path& relative) {
    const std::u8string text = relative.generic_u8string();
    std::string path(text.begin(), text.end());
    try {
        (void)nlohmann::json(path).dump();  // refuses bytes that are not UTF-8
    } catch (const nlohmann::json::exception&) {
        throw FormatError("the name " + relative.string() + " is not UTF-8");
    }
    // A refused name stops the whole listing with FormatError instead of being skipped.
    if (const auto refusal = ManifestPathRefusal(path))
        throw FormatError("the name " + path + " cannot be published: " + *refusal);
    return path;
}

}  // namespace

std::vector<ClientFile> ListClientFiles(const fs::path& folder) {
    std::vector<ClientFile> files;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error);
    if (error)
        throw IoError("cannot read " + folder.string() + ": " + error.message());
    for (const fs::directory_entry& entry : it) {
        // Folders, and entries whose type cannot be read, are passed over without throwing.
        if (!entry.is_regular_file(error))
            continue;
        const std::optional<FileStamp> stamp = StampOf(entry.path());
        if (!stamp)
            throw IoError("cannot read " + entry.path().string());
        files.push_back({RelativeText(fs::relative(entry.path(), folder)), entry.path(), *stamp});
    }
    // Ordered by the path text, as the manifest keeps its files.
    std::sort(files.begin(), files.end(),
              [](const ClientFile& a, const ClientFile& b) { return a.path < b.path; });
    return files;
}

ManifestFile ManifestEntry(const ClientFile& file, std::int64_t block_size,
                           const KnownEntryFn& known) {
    // A known entry is returned as it is, without reading the file.
    if (known) {
        if (std::optional<ManifestFile> entry = known(file))
            return std::move(*entry);
    }
    // kWith asks for the whole file's sha256 besides each block's.
    std::optional<FileDigests> digests = DigestFile(file.full, block_size, WholeDigest::kWith);
    if (!digests)
        throw IoError("cannot read " + file.full.string());
    return {file.path, digests->size, digests->sha256.value_or(Digest{}), std::move(digests->blocks)};
}

}  // namespace launcher::update
