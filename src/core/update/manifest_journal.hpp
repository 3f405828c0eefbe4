#pragma once
// The record a manifest update keeps in the client folder while it runs, so a run cut short
// (closed, killed, power lost) resumes without fetching again what it verified: the blocks
// verified in each temporary file and the files already renamed into place. It belongs to one
// manifest; a record of another is dropped with the temporary files it names.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/update/block_digests.hpp"

namespace launcher::update {

inline constexpr std::string_view kManifestJournal = "mod_tarn_manifest.journal";
inline constexpr std::string_view kPartSuffix = ".part";

class ManifestJournal {
  public:
    // `manifest_sha256` identifies the manifest being installed.
    ManifestJournal(std::filesystem::path folder, std::string manifest_sha256);

    static bool Exists(const std::filesystem::path& folder);

    std::set<std::int64_t> VerifiedBlocks(const std::string& path) const;
    // The stamp a file had when this run installed it.
    std::optional<FileStamp> Installed(const std::string& path) const;

    // Each is on disk before it returns. A journal that cannot be written only costs fetching
    // again after an interruption.
    void PartStarted(const std::string& path);
    void BlockVerified(const std::string& path, std::int64_t index);
    void FileInstalled(const std::string& path, const FileStamp& stamp);
    // The run verified every file: the record is no longer needed.
    void Finish();

  private:
    void Load();
    void Begin();
    void Append(const std::string& line);

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::string manifest_sha256_;
    std::map<std::string, std::set<std::int64_t>> blocks_;
    std::map<std::string, FileStamp> installed_;
    std::ofstream out_;
    mutable std::mutex mutex_;  // files are built on two threads at once
};

}  // namespace launcher::update
