#pragma once
// What a launcher packed with the operator's release keys accepts before it installs or runs
// anything: documents signed by one of those keys whose signature names the document's role,
// a release no lower than the highest one it accepted before for that role, and an expiry not
// yet passed; and files matching the sha256 the signed documents name. A launcher without keys
// requires nothing and every check passes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/trust/minisign.hpp"
#include "core/trust/signed_claims.hpp"

namespace launcher::trust {

// The highest release accepted so far per role, kept where the launcher keeps its own state.
class ReleaseMemory {
  public:
    virtual ~ReleaseMemory() = default;
    virtual std::optional<std::uint64_t> Highest(std::string_view role) const = 0;
    virtual void Remember(std::string_view role, std::uint64_t release) = 0;
};

// Seconds since 1970 UTC.
using Clock = std::function<std::int64_t()>;
std::int64_t SystemClock();

// A clock may be a day off on a player's machine.
inline constexpr std::int64_t kClockSkewSeconds = 24 * 3600;

enum class Refusal {
    kNone,
    kNoSignature,     // no .minisig could be fetched
    kBadSignature,    // unreadable, unknown key or forged
    kMissingClaims,   // the trusted comment lacks release, expires or file
    kWrongRole,       // signed for another document
    kExpired,         // its expiry has passed
    kOlderRelease,    // lower than a release accepted before
};

struct DocumentCheck {
    Refusal refusal = Refusal::kNone;
    std::string cause;  // why it was refused (English, for traces and the operator's tools)
    SignedClaims claims;
    bool Accepted() const { return refusal == Refusal::kNone; }
};

class ReleasePolicy {
  public:
    ReleasePolicy() = default;  // requires nothing
    // `memory` may be null (nothing remembered: the operator's checks).
    ReleasePolicy(std::vector<PublicKey> keys, std::shared_ptr<ReleaseMemory> memory,
                  Clock clock = SystemClock);

    bool Required() const { return required_; }

    // Checks a fetched document against its signature file (nothing when none could be
    // fetched) for `role`. An accepted document's release is remembered for its role. Without
    // keys every document is accepted.
    DocumentCheck CheckDocument(ByteView document, const std::optional<std::string>& signature,
                                std::string_view role) const;

    // Why a downloaded file is refused: its sha256 differs from `sha256`, or the signed document
    // named none. Nothing when it matches or no keys are required.
    std::optional<std::string> DigestRefusal(const std::optional<std::string>& file_sha256,
                                             std::string_view sha256) const;

  private:
    bool required_ = false;
    std::vector<PublicKey> keys_;
    std::shared_ptr<ReleaseMemory> memory_;
    Clock clock_;
};

// The policy of the running launcher: set once at start-up from its own file.
const ReleasePolicy& ActivePolicy();
void SetActivePolicy(ReleasePolicy policy);
bool ReleaseKeysRequired();

// The address of the signature published beside a document: ".minisig" after the path, the
// query kept.
std::string SignatureAddress(const std::string& document_address);

// Tells apart a sha256 (64 hexadecimal digits, any case).
bool IsSha256(std::string_view hex);

}  // namespace launcher::trust
