/*
 * Builds a release folder from a client folder. MakeRelease reads the previous manifest and reuses
 * its entries for files whose published copy still has the client file's stamp. Other files are
 * copied and hashed again. It then numbers the release, writes the manifest after reading it back,
 * and only afterwards removes published copies that the client no longer has.
 */
#include "release_make.hpp"

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "core/common/error.hpp"
#include "core/common/replace_file.hpp"
#include "core/update/manifest_install.hpp"
#include "core/update/manifest_make.hpp"

namespace launcherctl {

namespace fs = std::filesystem;
namespace update = launcher::update;

namespace {

// A missing or unreadable manifest gives nothing, so every file is read again; only FormatError is
// caught here.
std::optional<update::Manifest> PreviousManifest(const fs::path& out) {
    std::error_code error;
    const fs::path file = out / update::kManifestDocument;
    if (!fs::exists(file, error))
        return std::nullopt;
    try {
        std::ifstream in(file, std::ios::binary);
        return update::ReadManifest(std::string(std::istreambuf_iterator<char>(in), {}));
    } catch (const launcher::FormatError&) {
        return std::nullopt;  // read every file again
    }
}

// The published copy carries the client file's time, so an unchanged file is known by it.
void Publish(const update::ClientFile& file, const fs::path& copy) {
    std::error_code error;
    fs::create_directories(copy.parent_path(), error);
    if (!launcher::CopyFileReplacing(file.full, copy))
        throw launcher::IoError("cannot copy " + file.full.string() + " to " + copy.string());
    // This copied time is the stamp the next run compares, so failing to set it is an error.
    fs::last_write_time(copy, fs::last_write_time(file.full), error);
    if (error)
        throw launcher::IoError("cannot set the time of " + copy.string());
}

// Files that cannot be removed are skipped and not counted.
int RemoveStale(const fs::path& files_folder, const std::set<std::string>& kept) {
    int removed = 0;
    std::error_code error;
    if (!fs::is_directory(files_folder, error))
        return 0;
    for (const update::ClientFile& file : update::ListClientFiles(files_folder)) {
        if (!kept.count(file.path) && fs::remove(file.full, error))
            ++removed;
    }
    return removed;
}

// With a previous release 5, an identical manifest keeps 5, any change gives 6, and no previous
// manifest gives 1. The release field is copied first so that it does not count as a change.
std::uint64_t ReleaseNumber(const ReleaseInput& input, const update::Manifest& made,
                            const std::optional<update::Manifest>& previous) {
    if (input.release)
        return *input.release;
    if (!previous)
        return 1;
    update::Manifest same = made;
    same.release = previous->release;
    return same == *previous ? previous->release : previous->release + 1;
}

}  // namespace

ReleaseMade MakeRelease(const ReleaseInput& input) {
    const std::optional<update::Manifest> previous = PreviousManifest(input.out);
    std::map<std::string, const update::ManifestFile*> known;
    // Previous entries are reused only with the same block size, since their block digests depend
    // on it.
    if (previous && previous->block_size == input.block_size) {
        for (const update::ManifestFile& file : previous->files)
            known[file.path] = &file;
    }
    const fs::path files_folder = input.out / std::string(update::kManifestFilesFolder);
    ReleaseMade made;
    made.manifest.version = input.version;
    made.manifest.block_size = input.block_size;
    made.manifest.mirrors = input.mirrors;
    std::set<std::string> kept;
    for (const update::ClientFile& file : update::ListClientFiles(input.client)) {
        const fs::path copy = update::ClientPath(files_folder, file.path);
        const auto found = known.find(file.path);
        // A file is reused only when the previous entry's size matches and its published copy's
        // stamp equals the client file's.
        const bool unchanged = found != known.end() && found->second->size == file.stamp.size &&
                               update::StampOf(copy) == file.stamp;
        if (unchanged) {
            made.manifest.files.push_back(*found->second);
        } else {
            Publish(file, copy);
            ++made.files_read;
            made.manifest.files.push_back(update::ManifestEntry(
                {file.path, copy, file.stamp}, input.block_size));
        }
        kept.insert(file.path);
    }
    made.manifest.release = ReleaseNumber(input, made.manifest, previous);
    // Reading it back applies the launcher's own rules (names, clashes) before it is published.
    const std::string text = update::WriteManifest(made.manifest);
    // Reading the text back throws FormatError before ReplaceFile, so a manifest the launcher
    // would refuse never replaces the previous one.
    update::ReadManifest(text);
    launcher::ReplaceFile(input.out / update::kManifestDocument, {text});
    // Runs after the new manifest is in place, so the old manifest never names a copy that has
    // already been removed.
    made.files_removed = RemoveStale(files_folder, kept);
    return made;
}

}  // namespace launcherctl
