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
    const bool well_formed =
        hex.size() == digits && std::all_of(hex.begin(), hex.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        });
    if (!well_formed)
        return std::nullopt;
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    return PackageDigest{kind, std::move(hex)};
}

std::optional<PackageDigest> DigestOf(const Json& document, std::string_view file_name) {
    const Json* entry = FindMember(document, "packages");
    entry = entry ? FindMember(*entry, file_name) : nullptr;
    if (!entry)
        return std::nullopt;
    if (auto sha = ReadDigest(*entry, "sha256", DigestKind::kSha256, 64))
        return sha;
    return ReadDigest(*entry, "md5", DigestKind::kMd5, 32);
}

PackageJobSpec Job(const UpgradeFacts& facts, std::string_view name) {
    return {std::string(name), facts.win_url + std::string(name) + facts.res_ver, std::nullopt};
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
    if (!facts.remote_document || facts.remote_document->empty())
        return plan;
    const auto remote = ParseJson(*facts.remote_document);
    if (!remote)
        return plan;
    plan.save_remote_document = true;
    const std::string remote_version = ReadText(*remote, "version");
    if (CheckVersionNeedUpate(LocalVersion(facts.local_document), remote_version))
        plan.jobs.push_back(Job(facts, kPatchPackage));
    for (PackageJobSpec& job : plan.jobs)
        job.digest = DigestOf(*remote, job.file_name);
    return plan;
}

}  // namespace launcher::update
