/*
 * Builds the refusals that the release policy imposes on packages, launcher updates and version
 * documents. When the active policy requires keys, a package must have a signed sha256 and size,
 * and a version document must carry an accepted signature. Every package the document names must
 * also pass KeyedPackageRefusal. The resulting text lines are what the job and UI show.
 */
#include "core/update/release_checks.hpp"

#include "core/catalogue/json_fields.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/file_digest.hpp"

namespace launcher::update {

namespace {

// What a signed record lacks of sha256 and size, or nothing.
std::optional<std::string> Unnamed(bool has_sha256, bool has_size) {
    if (has_sha256 && has_size)
        return std::nullopt;
    // Example: a record with a size but no sha256 gives "the signed document names no sha256 for
    // it".
    const std::string missing = !has_sha256 && !has_size ? "sha256 and size"
                                : !has_sha256            ? "sha256"
                                                         : "size";
    return "the signed document names no " + missing + " for it";
}

}  // namespace

std::int64_t TransferLimit(std::int64_t signed_size, std::int64_t unsigned_cap) {
    // A signed size of 0 or less means none was published, so the fixed cap applies.
    return signed_size > 0 ? signed_size : unsigned_cap;
}

std::optional<std::string> KeyedItemRefusal(const catalogue::TUpdateItem& item) {
    return Unnamed(trust::IsSha256(item.Sha256), item.Size > 0);
}

std::optional<std::string> KeyedLauncherRefusal(const catalogue::TServerInfo& info) {
    // Without a launcher update address there is nothing to check.
    if (info.LoginVerURL.empty())
        return std::nullopt;
    return Unnamed(trust::IsSha256(info.LoginVerSha256), info.LoginVerSize > 0);
}

std::optional<std::string> KeyedPackageRefusal(const PackageJobSpec& spec) {
    // Only a sha256 digest counts; a digest of another kind is treated as missing.
    return Unnamed(spec.digest && spec.digest->kind == DigestKind::kSha256, spec.size > 0);
}

std::vector<std::string> KeyedVersionDocumentRefusals(std::string_view document) {
    std::vector<std::string> refusals;
    for (const PackageJobSpec& spec : PublishedPackages(document)) {
        if (auto refusal = KeyedPackageRefusal(spec))
            refusals.push_back(spec.file_name + ": " + *refusal);
    }
    return refusals;
}

std::optional<std::string> FileRefusal(const std::filesystem::path& file, std::string_view sha256) {
    const trust::ReleasePolicy& policy = trust::ActivePolicy();
    if (!policy.Required())
        return std::nullopt;
    return policy.DigestRefusal(FileDigestHex(file, DigestKind::kSha256), sha256);
}

std::optional<std::string> PackageRefusal(const PackageJobSpec& spec) {
    if (!trust::ReleaseKeysRequired())
        return std::nullopt;
    if (auto refusal = KeyedPackageRefusal(spec))
        return RefusedLine(spec.file_name, *refusal);
    return std::nullopt;
}

std::optional<std::string> AcceptedVersionDocument(
    std::optional<std::string> document, const std::string& address,
    const std::function<std::optional<std::string>(const std::string&)>& fetch,
    std::string& refused) {
    const trust::ReleasePolicy& policy = trust::ActivePolicy();
    // A missing document or a policy that requires nothing is passed through unchanged.
    if (!document || !policy.Required())
        return document;
    // The signature is fetched from the address SignatureAddress derives from the document's
    // address.
    const trust::DocumentCheck check = policy.CheckDocument(
        ToBytes(*document), fetch(trust::SignatureAddress(address)), kVersionDocument);
    if (!check.Accepted()) {
        refused = DocumentRefusedLine(address, check, "版本文件");
        return std::nullopt;
    }
    const std::vector<std::string> unnamed = KeyedVersionDocumentRefusals(*document);
    // Only the first package lacking a name is reported, though all of them reject the document.
    if (!unnamed.empty()) {
        refused = RefusedLine(address, unnamed.front());
        return std::nullopt;
    }
    return document;
}

std::string RefusedLine(const std::string& what, const std::string& cause) {
    return "签名验证失败，已拒绝：" + what + " (" + cause + ")";
}

std::string DocumentRefusedLine(const std::string& address, const trust::DocumentCheck& check,
                                const std::string& what) {
    // An expired signature with a known expiry gets a dated message. Every other refusal gets the
    // general line with the check's cause.
    if (check.refusal == trust::Refusal::kExpired && check.claims.expires)
        return what + "的签名已于" + trust::UtcDateText(*check.claims.expires) +
               "过期，请告知运营者重新签名：" + address;
    return RefusedLine(address, check.cause);
}

}  // namespace launcher::update
