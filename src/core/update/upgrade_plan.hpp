#pragma once
// Which resource packages a run fetches, decided from what the client folder holds and what the
// package server publishes. No I/O: the worker gathers the facts and carries out the plan.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/update/file_digest.hpp"

namespace launcher::update {

inline constexpr std::string_view kFullPackage = "mod_tarn.zip";
inline constexpr std::string_view kPatchPackage = "mod_tarn_patch.zip";
inline constexpr std::string_view kVersionDocument = "mod_tarn_version.txt";
inline constexpr std::string_view kGameExecutable = "Game.exe";
// Present from the moment a full package is planned until it is installed.
inline constexpr std::string_view kFullPackagePending = "mod_tarn.pending";

struct PackageDigest {
    DigestKind kind = DigestKind::kSha256;
    std::string hex;  // lower case
};

struct PackageJobSpec {
    std::string file_name;
    std::string url;  // under winURL
    std::optional<PackageDigest> digest;  // published in the version document, when it is
    std::int64_t size = 0;                // bytes, published there too; 0 when not
    // The address under any mirror's base address (name and resVer); empty: `url` alone.
    std::string path;
};

struct UpgradeFacts {
    bool game_exe_present = false;
    bool repair = false;
    std::string win_url;                         // package base address
    std::string res_ver;                         // appended to each package address
    std::optional<std::string> remote_document;  // nothing when it could not be fetched
    std::optional<std::string> local_document;   // nothing when the client has no copy
    // A launcher with release keys never installs a version older than its copy.
    bool refuse_older = false;
};

struct UpgradePlan {
    std::vector<PackageJobSpec> jobs;  // full package first, then the patch
    // The fetched document becomes the client's copy (it was read as JSON).
    bool save_remote_document = false;
    // Why the published document was refused (an older version); empty when it was not.
    std::string refused;
};

// The full package when Game.exe is missing or a repair is asked for; the patch when the
// published "version" is newer than the copy's. A copy that is not JSON counts as no copy, so
// a damaged copy can never block patches for good.
UpgradePlan PlanUpgrade(const UpgradeFacts& facts);

// Each package the version document names, with its digest and size as published (no address).
std::vector<PackageJobSpec> PublishedPackages(std::string_view document);

}  // namespace launcher::update
