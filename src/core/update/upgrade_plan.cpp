/*
 * Decides which packages an upgrade should fetch, from a few facts about the installation and the
 * remote and local version documents. PlanUpgrade queues the full package for a missing or
 * repaired game, and the patch package when the versions call for it. It refuses the whole plan
 * when the remote version is older and older versions are refused. Describe then fills each job's
 * digest and size from the remote document's "packages" object, and PublishedPackages lists every
 * entry of that object the same way.
 */
#include "core/update/upgrade_plan.hpp"

#include <algorithm>
#include <cctype>

#include "core/catalogue/json_fields.hpp"
#include "core/update/version_check.hpp"

namespace launcher::update {

namespace {

using catalogue::FindMember;
using catalogue::Json;
using catalogue::ParseJson;
using catalogue::ReadText;

std::optional<PackageDigest> ReadDigest(const Json& entry, std::string_view key, DigestKind kind,
                                        std::size_t digits) {
    const Json* value = FindMember(entry, key);
    if (!value || !value->is_string())
        return std::nullopt;
    std::string hex = value->get<std::string>();
    // A value of the wrong length or with any non-hex character counts as absent, not as an error.
    const bool well_formed =
        hex.size() == digits && std::all_of(hex.begin(), hex.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        });
    if (!well_formed)
        return std::nullopt;
    // Lower-cased so digests written in upper or mixed case compare equal.
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    return PackageDigest{kind, std::move(hex)};
}

std::optional<PackageDigest> DigestOf(const Json& entry) {
    // A SHA-256 entry wins. A malformed one falls back to the entry's MD5, when that is well
    // formed.
    if (auto sha = ReadDigest(entry, "sha256", DigestKind::kSha256, 64))
        return sha;
    return ReadDigest(entry, "md5", DigestKind::kMd5, 32);
}

std::int64_t SizeOf(const Json& entry) {
    const Json* size = FindMember(entry, "size");
    // A size that is missing, not an integer, zero or negative all count as 0.
    if (!size || !size->is_number_integer())
        return 0;
    const std::int64_t bytes = catalogue::ReadInt64(entry, "size");
    return bytes > 0 ? bytes : 0;
}

// The digest and size the document publishes for `spec`.
void Describe(const Json& document, PackageJobSpec& spec) {
    const Json* packages = FindMember(document, "packages");
    const Json* entry = packages ? FindMember(*packages, spec.file_name) : nullptr;
    if (!entry)
        return;
    spec.digest = DigestOf(*entry);
    spec.size = SizeOf(*entry);
}

PackageJobSpec Job(const UpgradeFacts& facts, std::string_view name) {
    const std::string path = std::string(name) + facts.res_ver;
    // The address is win_url followed by the name and res_ver. For example, name "x" with res_ver
    // "7" appends "x7" to win_url. The digest and size stay unset until Describe runs.
    return {std::string(name), facts.win_url + path, std::nullopt, 0, path};
}

std::string LocalVersion(const std::optional<std::string>& local_document) {
    if (!local_document)
        return {};
    const auto local = ParseJson(*local_document);
    return local ? ReadText(*local, "version") : std::string();
}

}  // namespace

UpgradePlan PlanUpgrade(const UpgradeFacts& facts) {
    UpgradePlan plan;
    if (!facts.game_exe_present || facts.repair)
        plan.jobs.push_back(Job(facts, kFullPackage));
    // Without a usable remote document the plan keeps only the full package, if any, with no
    // digest or size and no saved document.
    if (!facts.remote_document || facts.remote_document->empty())
        return plan;
    const auto remote = ParseJson(*facts.remote_document);
    if (!remote)
        return plan;
    const std::string remote_version = ReadText(*remote, "version");
    const std::string local_version = LocalVersion(facts.local_document);
    // An empty or unreadable local document gives an empty version, which skips the refusal.
    if (facts.refuse_older && !local_version.empty() &&
        IsOlderVersion(remote_version, local_version)) {
        plan.jobs.clear();  // not even a repair from an older full package
        plan.refused = "version " + remote_version + " is older than the installed " + local_version;
        return plan;
    }
    plan.save_remote_document = true;
    // The patch job is added after the full package, so a repair queues both jobs.
    if (CheckVersionNeedUpate(local_version, remote_version))
        plan.jobs.push_back(Job(facts, kPatchPackage));
    for (PackageJobSpec& job : plan.jobs)
        Describe(*remote, job);
    return plan;
}

std::vector<PackageJobSpec> PublishedPackages(std::string_view document) {
    std::vector<PackageJobSpec> specs;
    const auto json = ParseJson(document);
    const Json* packages = json ? FindMember(*json, "packages") : nullptr;
    if (!packages || !packages->is_object())
        return specs;
    for (const auto& [name, entry] : packages->items()) {
        // Only the name is set here, and Describe looks it up again by that name to fill the
        // digest and size.
        PackageJobSpec spec{name, {}, std::nullopt, 0, {}};
        Describe(*json, spec);
        specs.push_back(std::move(spec));
    }
    return specs;
}

}  // namespace launcher::update
