// What a launcher with release keys accepts: documents signed by its current or next key for
// their own role, not expired and not older than a release accepted before, and files matching
// the sha256 they name; without keys everything passes as before.
#include "core/trust/release_policy.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace launcher::trust;
using launcher::ToBytes;

class MemoryInTest : public ReleaseMemory {
  public:
    // Returns nullopt for a role never remembered, which the policy treats as having no earlier
    // release.
    std::optional<std::uint64_t> Highest(std::string_view role) const override {
        const auto found = releases.find(std::string(role));
        return found == releases.end() ? std::nullopt : std::optional(found->second);
    }
    // Overwrites with no comparison, so any refusal of an older release has to come from the
    // policy before it calls Remember.
    void Remember(std::string_view role, std::uint64_t release) override {
        releases[std::string(role)] = release;
    }
    // One entry per role name. The test reads it directly to see what the policy remembered.
    std::map<std::string, std::uint64_t> releases;
};

constexpr std::int64_t kNow = 1'800'000'000;  // 2027-01-15

class ReleasePolicyTest : public testing::Test {
  protected:
    // Signs the fixture's document_ with the given trusted comment and default options otherwise.
    std::string Signed(const std::string& comment, const SecretKey& key) const {
        SignOptions options;
        options.trusted_comment = comment;
        return SignatureFileText(document_, key, options);
    }
    // Builds a claims comment for `release`, expiring at `expires`, for the role `file`, passing
    // kNow as the second argument of TrustedCommentText.
    std::string Claims(std::uint64_t release, std::int64_t expires,
                       const std::string& file = "mod.json") const {
        return TrustedCommentText({release, expires, file}, kNow);
    }
    // Each call makes a new policy, but all of them share memory_, so a release accepted in one
    // check is remembered by later ones. The clock always answers kNow, which keeps expiry checks
    // repeatable.
    ReleasePolicy Policy() const {
        return ReleasePolicy({current_.Public(), next_.Public()}, memory_, [] { return kNow; });
    }

    // Fresh key pairs per test. The policy lists current_ and next_, so any other generated key
    // counts as a stranger's.
    const SecretKey current_ = GenerateSecretKey();
    const SecretKey next_ = GenerateSecretKey();
    const launcher::Bytes document_ = ToBytes("{\"modData\":{}}");
    std::shared_ptr<MemoryInTest> memory_ = std::make_shared<MemoryInTest>();
};

// The cases run in order against one shared memory. The first case accepts release 5, so release 4
// later is kOlderRelease while release 5 again passes: an equal release is not refused. An hour
// past expiry passes and two days past is refused, which bounds the skew allowance.
TEST_F(ReleasePolicyTest, EachDocumentIsRefusedForItsOwnCause) {
    const std::string fresh = Claims(5, kNow + 86400);
    const struct {
        const char* what;
        std::optional<std::string> signature;
        Refusal refusal;
    } cases[] = {
        {"signed by the next key", Signed(fresh, next_), Refusal::kNone},
        {"no signature", std::nullopt, Refusal::kNoSignature},
        {"a stranger's key", Signed(fresh, GenerateSecretKey()), Refusal::kBadSignature},
        {"cut short", Signed(fresh, current_).substr(0, 40), Refusal::kBadSignature},
        {"minisign's plain comment", Signed("timestamp:1\tfile:mod.json", current_),
         Refusal::kMissingClaims},
        {"another role", Signed(Claims(5, kNow + 86400, "srv.json"), current_),
         Refusal::kWrongRole},
        {"expired two days ago", Signed(Claims(5, kNow - 2 * 86400), current_), Refusal::kExpired},
        {"expired within the day of skew", Signed(Claims(5, kNow - 3600), current_),
         Refusal::kNone},
        {"an older release than one accepted", Signed(Claims(4, kNow + 86400), current_),
         Refusal::kOlderRelease},
        {"the same release again", Signed(fresh, current_), Refusal::kNone},
    };
    for (const auto& c : cases) {
        const DocumentCheck check = Policy().CheckDocument(document_, c.signature, "mod.json");
        EXPECT_EQ(check.refusal, c.refusal) << c.what << ": " << check.cause;
        EXPECT_EQ(check.Accepted(), check.cause.empty()) << c.what;
    }
    // Only the accepted checks wrote to memory: the role is the file name and the highest value is
    // 5.
    EXPECT_EQ(memory_->releases, (std::map<std::string, std::uint64_t>{{"mod.json", 5}}));
    // Another document under the same signature is no signed document.
    EXPECT_EQ(Policy().CheckDocument(ToBytes("{}"), Signed(fresh, current_), "mod.json").refusal,
              Refusal::kBadSignature);
}

TEST_F(ReleasePolicyTest, WithoutKeysEverythingPassesAndADamagedKeyBlockPassesNothing) {
    // A policy with no keys accepts an unsigned document and refuses no digest, even when none is
    // named.
    EXPECT_TRUE(ReleasePolicy().CheckDocument(document_, std::nullopt, "mod.json").Accepted());
    EXPECT_FALSE(ReleasePolicy().DigestRefusal(std::string(64, 'b'), ""));
    // An empty key list with no memory differs from the keyless default: it accepts nothing, even
    // a correctly signed current document.
    const ReleasePolicy damaged({}, nullptr);
    EXPECT_FALSE(
        damaged.CheckDocument(document_, Signed(Claims(1, kNow + 60), current_), "mod.json")
            .Accepted());
}

// DigestRefusal(actual, expected) returns a refusal that tests true. A match ignores letter case,
// and the expected value must be 64 characters long.
TEST_F(ReleasePolicyTest, DownloadsMustMatchTheSignedSha256) {
    const std::string sha(64, 'a');
    const ReleasePolicy policy = Policy();
    EXPECT_FALSE(policy.DigestRefusal(sha, std::string(64, 'A')));
    EXPECT_TRUE(policy.DigestRefusal(std::string(64, 'b'), sha));
    EXPECT_TRUE(policy.DigestRefusal(std::nullopt, sha)) << "an unreadable download";
    EXPECT_TRUE(policy.DigestRefusal(sha, "")) << "no sha256 named";
    EXPECT_TRUE(policy.DigestRefusal(sha, std::string(32, 'a'))) << "an MD5 is no sha256";
}

// ".minisig" is added to the path, before any query, so the query string still reaches the server.
// The role is the last path segment, without its query or fragment.
TEST(SignatureAddress, TheSignatureSitsBesideThePathAndKeepsTheQuery) {
    EXPECT_EQ(SignatureAddress("http://h/a/mod.json"), "http://h/a/mod.json.minisig");
    EXPECT_EQ(SignatureAddress("http://h/mod.json?v=2"), "http://h/mod.json.minisig?v=2");
    EXPECT_EQ(RoleOfAddress("http://h/a/mod.json?v=2#x"), "mod.json");
}

// Claims are tab-separated name:value pairs. Unknown names such as timestamp are skipped, and a
// value may hold further colons. expires must be exact UTC text in the form YYYY-MM-DDTHH:MM:SSZ:
// the epoch itself gives 0, while 29 February of a non-leap year, a space instead of T, a negative
// or overflowing release and a repeated release are all rejected. In each rejected case all three
// fields come back empty, and the fourth case even returns no file although one is written.
TEST(TrustedComment, ClaimsAreReadOnlyInTheirExactForm) {
    const struct {
        const char* comment;
        std::optional<std::uint64_t> release;
        std::optional<std::int64_t> expires;
        const char* file;
    } cases[] = {
        {"timestamp:9\tfile:mod.json\trelease:7\texpires:2027-01-15T08:00:00Z", 7, 1'800'000'000,
         "mod.json"},
        {"release:7\tother:x:y\tfile:a.txt\texpires:1970-01-01T00:00:00Z", 7, 0, "a.txt"},
        {"release:-1\texpires:2027-02-29T00:00:00Z\tfile:", std::nullopt, std::nullopt, ""},
        {"release:1\trelease:2\tfile:a/b.json", std::nullopt, std::nullopt, ""},
        {"release:99999999999999999999\texpires:2027-01-15 08:00:00Z", std::nullopt, std::nullopt,
         ""},
        {"release 1", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const SignedClaims claims = ParseTrustedComment(c.comment);
        EXPECT_EQ(claims.release, c.release) << c.comment;
        EXPECT_EQ(claims.expires, c.expires) << c.comment;
        EXPECT_EQ(claims.file, c.file) << c.comment;
    }
    const SignedClaims written{3, 1'800'000'000, "mod_tarn_version.txt"};
    // Whatever TrustedCommentText writes must parse back to the same three claims. Here the second
    // argument is 1.
    const SignedClaims read = ParseTrustedComment(TrustedCommentText(written, 1));
    EXPECT_EQ(read.release, written.release);
    EXPECT_EQ(read.expires, written.expires);
    EXPECT_EQ(read.file, written.file);
    EXPECT_EQ(UtcTimeText(1'800'000'000), "2027-01-15T08:00:00Z");
}

}  // namespace
