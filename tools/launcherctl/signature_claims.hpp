#pragma once
// What a signature's trusted comment claims, worded for the operator: its release, role and
// expiry, and what a launcher with release keys refuses about it.

#include <cstdint>
#include <string>

#include "core/trust/signed_claims.hpp"

namespace launcherctl {

// Seconds since 1970 UTC.
std::int64_t NowSeconds();

// "expires in 12 days", "expires in less than a day" or "expired", to the nearest day.
std::string ExpiryDistance(std::int64_t expires, std::int64_t now);

// Which of release, expires and file the claims lack ("release or expires"); empty when none.
std::string MissingClaims(const launcher::trust::SignedClaims& claims);

// One line each for the release, role and expiry the claims name, then what a launcher with
// release keys refuses: a missing claim, a role other than `document_name` (the signed file's
// name, without folders; empty when unknown) or an expiry passed.
std::string ClaimsReport(const launcher::trust::SignedClaims& claims, std::int64_t now,
                         const std::string& document_name);

}  // namespace launcherctl
