#include "core/update/release_checks.hpp"

#include "core/trust/release_policy.hpp"
#include "core/update/file_digest.hpp"

namespace launcher::update {

std::optional<std::string> FileRefusal(const std::filesystem::path& file, std::string_view sha256) {
    if (!trust::ReleaseKeysRequired())
        return std::nullopt;
    return trust::DigestRefusal(FileDigestHex(file, DigestKind::kSha256), sha256);
}

std::optional<std::string> PackageRefusal(const PackageJobSpec& spec) {
    if (!trust::ReleaseKeysRequired())
        return std::nullopt;
    if (spec.digest && spec.digest->kind == DigestKind::kSha256)
        return std::nullopt;  // compared after the transfer, as without keys
    return spec.file_name + ": refused, the signed version document names no sha256 for it";
}

std::optional<std::string> AcceptedVersionDocument(
    std::optional<std::string> document, const std::string& address,
    const std::function<std::optional<std::string>(const std::string&)>& fetch,
    std::string& refused) {
    if (!document || !trust::ReleaseKeysRequired())
        return document;
    const auto refusal =
        trust::DocumentRefusal(ToBytes(*document), fetch(trust::SignatureAddress(address)));
    if (!refusal)
        return document;
    refused = "签名验证失败，已拒绝：" + address + " (" + *refusal + ")";
    return std::nullopt;
}

}  // namespace launcher::update
