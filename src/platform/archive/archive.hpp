#pragma once
// Unpacking ZIP and RAR (RAR4 and RAR5) packages over libarchive. Entries are written through a
// temporary name and renamed into place, so an interrupted run never leaves a half-written game
// file; entries that would land outside the destination are refused while the rest unpacks.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace launcher::platform {

struct UnpackProgress {
    std::string entry;         // archive-relative name, UTF-8
    std::int32_t percent = 0;  // of this entry's bytes written
};

struct UnpackOptions {
    // Code page of ZIP entry names that lack the UTF-8 flag (the profile's ANSI code page).
    std::string zip_codepage = "CP936";
    std::function<void(const UnpackProgress&)> on_progress;  // on the unpacking thread
    const std::atomic<bool>* cancel = nullptr;               // checked between data blocks
};

struct UnpackReport {
    std::vector<std::string> written;  // relative names of the files written, in archive order
    std::vector<std::string> refused;  // entries refused for leaving the destination
    std::string error;                 // why unpacking stopped early; empty when it ran through

    bool Ok() const { return error.empty(); }
};

// Unpacks every entry of `archive` into `destination` (created when missing): folders
// recreated, existing files replaced, permissions and modification times kept.
UnpackReport UnpackArchive(const std::filesystem::path& archive,
                           const std::filesystem::path& destination,
                           const UnpackOptions& options = {});

struct ArchiveEntryName {
    std::string name;                        // as UnpackArchive reads it
    std::optional<std::string> link_target;  // symbolic links only: the path they point to
};

// The entries of `archive` in order, without unpacking. Throws IoError when it cannot be read.
std::vector<ArchiveEntryName> ListArchive(const std::filesystem::path& archive,
                                          const std::string& zip_codepage);

// True when the linked libarchive reads RAR4 and RAR5.
bool ArchiveReadsRar();

}  // namespace launcher::platform
