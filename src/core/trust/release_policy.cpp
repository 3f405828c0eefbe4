/*
 * Implements the release policy's checks and holds the process-wide active policy. Active() keeps
 * a function-local static that starts as a default policy requiring nothing, until SetActivePolicy
 * replaces it. CheckDocument runs its tests in a fixed order, and writes to the shared
 * ReleaseMemory only after every test has passed, so a refused document never raises the highest
 * release remembered for its role.
 */
#include "core/trust/release_policy.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace launcher::trust {

namespace {

ReleasePolicy& Active() {
    static ReleasePolicy policy;
    return policy;
}

DocumentCheck Refused(Refusal refusal, std::string cause, SignedClaims claims = {}) {
    return {refusal, std::move(cause), std::move(claims)};
}

std::string MissingClaims(const SignedClaims& claims) {
    std::string missing;
    // Lists the absent claims in a fixed order; with release and file absent, the text ends in
    // "names no release, file".
    for (const auto& [name, absent] : {std::pair{"release", !claims.release},
                                       std::pair{"expires", !claims.expires},
                                       std::pair{"file", claims.file.empty()}}) {
        if (absent)
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    return "the signature's trusted comment names no " + missing;
}

}  // namespace

std::int64_t SystemClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ReleasePolicy::ReleasePolicy(std::vector<PublicKey> keys, std::shared_ptr<ReleaseMemory> memory,
                             Clock clock)
    : required_(true), keys_(std::move(keys)), memory_(std::move(memory)), clock_(std::move(clock)) {}

DocumentCheck ReleasePolicy::CheckDocument(ByteView document,
                                           const std::optional<std::string>& signature,
                                           std::string_view role) const {
    if (!required_)
        return {};
    if (!signature)
        return Refused(Refusal::kNoSignature, "no signature (.minisig) could be fetched");
    const Verification verification = VerifySignature(document, *signature, keys_);
    if (verification.verdict != Verdict::kValid)
        return Refused(Refusal::kBadSignature, VerificationText(verification, keys_));
    SignedClaims claims = ParseTrustedComment(verification.trusted_comment);
    if (!claims.Complete())
        return Refused(Refusal::kMissingClaims, MissingClaims(claims), claims);
    if (claims.file != role)
        return Refused(Refusal::kWrongRole,
                       "signed for " + claims.file + ", not for " + std::string(role), claims);
    // An empty clock skips the expiry test. Otherwise a document that expires at time T is still
    // accepted until the clock passes T + 86400.
    if (clock_ && clock_() > *claims.expires + kClockSkewSeconds)
        return Refused(Refusal::kExpired, "the signature expired at " + UtcTimeText(*claims.expires),
                       claims);
    const auto highest = memory_ ? memory_->Highest(role) : std::nullopt;
    // Only a strictly lower release is refused, so fetching the same release again still succeeds.
    if (highest && *claims.release < *highest)
        return Refused(Refusal::kOlderRelease,
                       "release " + std::to_string(*claims.release) +
                           " is older than release " + std::to_string(*highest) +
                           " accepted before",
                       claims);
    // Remembers only when the release is new or higher, so equal releases cause no writes.
    if (memory_ && (!highest || *claims.release > *highest))
        memory_->Remember(role, *claims.release);
    return {Refusal::kNone, {}, std::move(claims)};
}

std::optional<std::string> ReleasePolicy::DigestRefusal(
    const std::optional<std::string>& file_sha256, std::string_view sha256) const {
    if (!required_)
        return std::nullopt;
    // Refused when the signed document gives no valid digest, so an empty or garbled value cannot
    // be matched by accident.
    if (!IsSha256(sha256))
        return "the signed document names no sha256 for it";
    // Hexadecimal case is ignored, and std::equal with four iterators also requires equal lengths;
    // a file with no digest is always refused.
    const bool same = file_sha256 && std::equal(file_sha256->begin(), file_sha256->end(),
                                                sha256.begin(), sha256.end(), [](char a, char b) {
                                                    return std::tolower(static_cast<unsigned char>(a)) ==
                                                           std::tolower(static_cast<unsigned char>(b));
                                                });
    return same ? std::nullopt : std::optional<std::string>("its sha256 differs from the signed one");
}

const ReleasePolicy& ActivePolicy() { return Active(); }

void SetActivePolicy(ReleasePolicy policy) { Active() = std::move(policy); }

bool ReleaseKeysRequired() { return Active().Required(); }

std::string SignatureAddress(const std::string& document_address) {
    // "docs/list.json?v=2" gives "docs/list.json.minisig?v=2"; an address without "?" or "#" just
    // gets the suffix appended.
    const std::size_t query = document_address.find_first_of("?#");
    if (query == std::string::npos)
        return document_address + ".minisig";
    return document_address.substr(0, query) + ".minisig" + document_address.substr(query);
}

bool IsSha256(std::string_view hex) {
    return hex.size() == 64 && std::all_of(hex.begin(), hex.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

}  // namespace launcher::trust
