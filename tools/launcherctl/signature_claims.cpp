/*
 * Turns a signature's trusted claims into text for the operator: how far away the expiry is, which
 * claims are absent, and a report. The report ends with at most one reason a launcher with release
 * keys refuses the signature. ClaimsReport tests for a missing claim first, then a role that
 * differs from the document's name, then a past expiry.
 */
#include "signature_claims.hpp"

#include <chrono>
#include <vector>

namespace launcherctl {

namespace trust = launcher::trust;

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string ExpiryDistance(std::int64_t expires, std::int64_t now) {
    if (expires <= now)
        return "expired";
    constexpr std::int64_t kDay = 86400;
    // Adding half a day rounds to the nearest day. For example, 129600 s (1.5 days) gives
    // (129600+43200)/86400 = 2, and anything under 12 hours gives 0.
    const std::int64_t days = (expires - now + kDay / 2) / kDay;
    if (days == 0)
        return "expires in less than a day";
    return "expires in " + std::to_string(days) + (days == 1 ? " day" : " days");
}

std::string MissingClaims(const trust::SignedClaims& claims) {
    std::vector<std::string> missing;
    if (!claims.release)
        missing.emplace_back("release");
    if (!claims.expires)
        missing.emplace_back("expires");
    if (claims.file.empty())
        missing.emplace_back("file");
    std::string text;
    for (std::size_t i = 0; i < missing.size(); ++i)
        text += (i == 0 ? "" : i + 1 == missing.size() ? " or " : ", ") + missing[i];
    return text;
}

std::string ClaimsReport(const trust::SignedClaims& claims, std::int64_t now,
                         const std::string& document_name) {
    std::string text;
    if (claims.release)
        text += "release: " + std::to_string(*claims.release) + "\n";
    if (!claims.file.empty())
        text += "role: " + claims.file + "\n";
    if (claims.expires)
        text += "expires: " + trust::UtcTimeText(*claims.expires) + " (" +
                ExpiryDistance(*claims.expires, now) + ")\n";
    const std::string missing = MissingClaims(claims);
    if (!missing.empty())
        text += "a launcher with release keys refuses this signature: its trusted comment "
                "names no " + missing + "\n";
    else if (!document_name.empty() && claims.file != document_name)
        text += "a launcher with release keys refuses this signature for " + document_name +
                ": it was made for " + claims.file + "\n";
    else if (*claims.expires <= now)
        text += "a launcher with release keys refuses this signature once a day has passed "
                "since its expiry (clocks may be a day off)\n";
    return text;
}

}  // namespace launcherctl
