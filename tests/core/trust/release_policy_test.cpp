// What a launcher with release keys accepts: documents signed by its current or next key and
// files matching the sha256 they name; without keys everything passes as before.
#include "core/trust/release_policy.hpp"

#include <gtest/gtest.h>

namespace {

using namespace launcher::trust;
using launcher::ToBytes;

class ReleasePolicy : public testing::Test {
  protected:
    void TearDown() override { RequireNothing(); }
    const SecretKey current_ = GenerateSecretKey();
    const SecretKey next_ = GenerateSecretKey();
    const launcher::Bytes document_ = ToBytes("{\"modData\":{}}");
};

TEST_F(ReleasePolicy, DocumentsNeedASignatureByACarriedKeyOnlyWhenKeysAreCarried) {
    const std::string by_next = SignatureFileText(document_, next_, {});
    const std::string by_stranger = SignatureFileText(document_, GenerateSecretKey(), {});
    EXPECT_FALSE(DocumentRefusal(document_, std::nullopt));
    EXPECT_FALSE(DocumentRefusal(document_, "garbage"));

    RequireReleaseKeys({current_.Public(), next_.Public()});
    EXPECT_FALSE(DocumentRefusal(document_, by_next)) << "a document signed by the next key";
    EXPECT_TRUE(DocumentRefusal(document_, std::nullopt));
    EXPECT_TRUE(DocumentRefusal(document_, by_stranger));
    EXPECT_TRUE(DocumentRefusal(ToBytes("{\"modData\":{\"x\":1}}"), by_next));
    EXPECT_TRUE(DocumentRefusal(document_, by_next.substr(0, 40)));

    RequireReleaseKeys({});  // a damaged key block
    EXPECT_TRUE(DocumentRefusal(document_, by_next));
}

TEST_F(ReleasePolicy, DownloadsMustMatchTheSignedSha256) {
    const std::string sha(64, 'a');
    EXPECT_FALSE(DigestRefusal(std::string(64, 'b'), ""));
    RequireReleaseKeys({current_.Public()});
    EXPECT_FALSE(DigestRefusal(sha, std::string(64, 'A')));
    EXPECT_TRUE(DigestRefusal(std::string(64, 'b'), sha));
    EXPECT_TRUE(DigestRefusal(std::nullopt, sha)) << "an unreadable download";
    EXPECT_TRUE(DigestRefusal(sha, "")) << "no sha256 named";
    EXPECT_TRUE(DigestRefusal(sha, std::string(32, 'a'))) << "an MD5 is no sha256";
}

}  // namespace
