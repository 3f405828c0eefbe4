/*
 * Judges published documents, their signatures and the files they name the way a launcher holding
 * the given release keys would, and records errors and warnings in the CheckReport. The
 * constructor builds a ReleasePolicy only when keys are given. Keyed() gates every check, so
 * without keys only signature expiry is reported. Accepts handles a fetched document and its
 * signature. The other checks apply to what an accepted document names. The time is read once at
 * construction, so every expiry judgement in a run uses the same instant.
 */
#include "published_signatures.hpp"

#include <iostream>

#include "catalogue_rules.hpp"
#include "core/update/release_checks.hpp"
#include "signature_claims.hpp"

namespace launcherctl {

namespace {

namespace catalogue = launcher::catalogue;
namespace trust = launcher::trust;

// Appended to each refusal so the report says which launchers are affected.
const std::string kRefused = " (a launcher with release keys refuses it)";

// Two weeks leave time to sign again before players are locked out.
constexpr std::int64_t kExpiryNotice = 14 * 86400;

// No keys give a default-constructed policy, whose Required() makes Keyed() false. The null store
// means no earlier release is remembered.
trust::ReleasePolicy PolicyFor(std::vector<trust::PublicKey> keys) {
    if (keys.empty())
        return {};
    // Nothing remembered: every release is the first this check sees.
    return trust::ReleasePolicy(std::move(keys), nullptr, trust::SystemClock);
}

}  // namespace

PublishedSignatures::PublishedSignatures(std::vector<trust::PublicKey> keys, CheckReport& report)
    : policy_(PolicyFor(std::move(keys))), report_(report), now_(NowSeconds()) {}

bool PublishedSignatures::Accepts(const std::string& url, const std::string& body,
                                  const std::optional<std::string>& signature,
                                  const std::string& failure, bool required) {
    if (!Keyed()) {
        // Without keys the statement is parsed only to read its expiry; a missing or unreadable
        // signature adds nothing, and the document still counts as accepted.
        const auto statement = signature ? trust::ReadSignatureStatement(*signature) : std::nullopt;
        if (statement)
            ReportExpiry(url, trust::ParseTrustedComment(statement->trusted_comment));
        return true;
    }
    const trust::DocumentCheck check =
        policy_.CheckDocument(launcher::ToBytes(body), signature, trust::RoleOfAddress(url));
    // An expired signature is reported once, through ReportExpiry, as an error rather than as a
    // general refusal.
    if (check.refusal == trust::Refusal::kExpired) {
        ReportExpiry(url, check.claims);
        return false;
    }
    // `required` chooses an error or a warning. A missing signature names the signature's address
    // and why it could not be fetched.
    if (!check.Accepted()) {
        const std::string text =
            check.refusal == trust::Refusal::kNoSignature
                ? "has no signature: " + trust::SignatureAddress(url) + " " + failure + kRefused
                : "signature refused: " + check.cause + kRefused;
        if (required)
            report_.Error(url, text);
        else
            report_.Warn(url, text);
        return false;
    }
    std::cout << "verified " << trust::SignatureAddress(url) << " (release "
              << *check.claims.release << ", expires " << trust::UtcTimeText(*check.claims.expires)
              << ")\n";
    // An accepted signature is still warned about when it expires within kExpiryNotice.
    ReportExpiry(url, check.claims);
    return true;
}

void PublishedSignatures::CheckModinfoRecords(const std::string& url,
                                              const catalogue::TServerInfo& info) {
    if (!Keyed())
        return;
    for (std::int32_t i = 0; i < info.UpdateItems().Count(); ++i) {
        const catalogue::TUpdateItem& item = info.UpdateItems().Items(i);
        // Only enabled items with a refusal are errors; disabled ones are skipped.
        if (const auto refusal = launcher::update::KeyedItemRefusal(item); refusal && item.Enable)
            report_.Error(url + ": update item \"" + item.FileName + "\"", *refusal + kRefused);
    }
    // Without LoginVerMD5 the launcher never looks for its own update.
    if (!IsDigestText(info.LoginVerMD5))
        return;
    if (const auto refusal = launcher::update::KeyedLauncherRefusal(info))
        report_.Error(url + ": $.launcher", *refusal + kRefused);
}

void PublishedSignatures::CheckVersionDocument(const std::string& url, const std::string& body) {
    if (!Keyed())
        return;
    for (const std::string& refusal : launcher::update::KeyedVersionDocumentRefusals(body))
        report_.Error(url, refusal + " (a launcher with release keys refuses the version document)");
}

// Signed 1000 and size 1200 give an error and true. A signed size of 0 or less, or a size at or
// below it, gives false.
bool PublishedSignatures::RefusesSize(const std::string& url, std::int64_t size,
                                      std::int64_t signed_size) {
    if (!Keyed() || signed_size <= 0 || size <= signed_size)
        return false;
    report_.Error(url, "has " + std::to_string(size) + " bytes, more than the signed " +
                           std::to_string(signed_size) + ": the transfer stops there" + kRefused);
    return true;
}

void PublishedSignatures::CheckDigest(const std::string& url,
                                      const std::optional<std::string>& sha256,
                                      const std::string& signed_sha256) {
    // Nothing is checked unless the signed value has the form of a sha256.
    if (!Keyed() || !trust::IsSha256(signed_sha256))
        return;
    if (const auto refusal = policy_.DigestRefusal(sha256, signed_sha256))
        report_.Error(url, *refusal + kRefused);
}

// An expired signature is an error even within the day of clock skew a launcher allows:
// players whose clocks are right already refuse it.
void PublishedSignatures::ReportExpiry(const std::string& url, const trust::SignedClaims& claims) {
    // A signature expiring at exactly now_ counts as expired. One expiring a day from now gets a
    // warning, because a day is less than fourteen.
    if (!claims.expires)
        return;
    const std::string when = trust::UtcTimeText(*claims.expires);
    if (*claims.expires <= now_)
        report_.Error(url, "its signature expired on " + when +
                               ": a launcher with release keys refuses it; sign it again");
    else if (*claims.expires - now_ < kExpiryNotice)
        report_.Warn(url, "its signature expires on " + when + " (" +
                              ExpiryDistance(*claims.expires, now_) + "): sign it again");
}

}  // namespace launcherctl
