/*
 * Checks how PlanUpgrade turns UpgradeFacts into an ordered list of package downloads and a flag
 * for saving the remote document. The facts are whether the game executable is present, a repair
 * request, the download base, a version query, and the remote and local version documents. Facts
 * gives a baseline in which everything is current, and each test changes only what it is about.
 */
#include <gtest/gtest.h>

#include "core/update/upgrade_plan.hpp"

namespace launcher::update {
namespace {

UpgradeFacts Facts() {
    UpgradeFacts facts;
    facts.game_exe_present = true;
    facts.win_url = "http://127.0.0.1/win/";
    facts.res_ver = "?v=3";
    facts.remote_document = R"({"version":"1.2.9"})";
    facts.local_document = R"({"version":"1.2.9"})";
    return facts;
}

// The file names are kept in job order, so the comparisons also check the order.
std::vector<std::string> Names(const UpgradePlan& plan) {
    std::vector<std::string> names;
    for (const auto& job : plan.jobs)
        names.push_back(job.file_name);
    return names;
}

using Names_t = std::vector<std::string>;

TEST(UpgradePlan, GameExeMissingWithCurrentCopyGivesExactlyTheFullPackage) {
    UpgradeFacts facts = Facts();
    facts.game_exe_present = false;
    const UpgradePlan plan = PlanUpgrade(facts);
    ASSERT_EQ(Names(plan), Names_t{"mod_tarn.zip"});
    EXPECT_EQ(plan.jobs[0].url, "http://127.0.0.1/win/mod_tarn.zip?v=3");
    EXPECT_TRUE(plan.save_remote_document);
}

// A missing executable asks for the full package. A newer, missing or unreadable local document
// asks for the patch, and repair with a newer version gets both, full package first. The remote
// document is saved only when it parses. After a failed fetch or an empty or non-JSON reply, a
// missing executable still gets the full package, but no case gets the patch.
TEST(UpgradePlan, Cases) {
    const struct {
        const char* what;
        bool game_exe;
        bool repair;
        std::optional<std::string> remote;
        std::optional<std::string> local;
        Names_t jobs;
        bool save;
    } cases[] = {
        {"current", true, false, R"({"version":"1.2.9"})", R"({"version":"1.2.9"})", {}, true},
        {"newer",
         true,
         false,
         R"({"version":"1.3"})",
         R"({"version":"1.2.9"})",
         {"mod_tarn_patch.zip"},
         true},
        {"no local copy",
         true,
         false,
         R"({"version":"1"})",
         std::nullopt,
         {"mod_tarn_patch.zip"},
         true},
        {"damaged local copy",
         true,
         false,
         R"({"version":"1"})",
         "garbage",
         {"mod_tarn_patch.zip"},
         true},
        {"repair and newer",
         true,
         true,
         R"({"version":"2"})",
         R"({"version":"1"})",
         {"mod_tarn.zip", "mod_tarn_patch.zip"},
         true},
        {"fetch failed", false, false, std::nullopt, std::nullopt, {"mod_tarn.zip"}, false},
        {"empty document", true, false, "", std::nullopt, {}, false},
        {"not JSON", false, false, "version=2", std::nullopt, {"mod_tarn.zip"}, false},
    };
    for (const auto& c : cases) {
        UpgradeFacts facts = Facts();
        facts.game_exe_present = c.game_exe;
        facts.repair = c.repair;
        facts.remote_document = c.remote;
        facts.local_document = c.local;
        const UpgradePlan plan = PlanUpgrade(facts);
        EXPECT_EQ(Names(plan), c.jobs) << c.what;
        EXPECT_EQ(plan.save_remote_document, c.save) << c.what;
    }
}

// Digests are looked up under each job's file name in the packages object, and SHA-256 hex is
// lowercased. With no executable and version 2 over 1.2.9, the full package comes first and the
// patch second.
TEST(UpgradePlan, PublishedDigestsAttachToTheirJobs) {
    UpgradeFacts facts = Facts();
    facts.game_exe_present = false;
    const std::string sha(64, 'A');
    facts.remote_document =
        R"({"version":"2","packages":{"mod_tarn.zip":{"sha256":")" + sha +
        R"("},"mod_tarn_patch.zip":{"md5":"0123456789abcdef0123456789abcdef"}}})";
    const UpgradePlan plan = PlanUpgrade(facts);
    ASSERT_EQ(plan.jobs.size(), 2u);
    ASSERT_TRUE(plan.jobs[0].digest);
    EXPECT_EQ(plan.jobs[0].digest->kind, DigestKind::kSha256);
    EXPECT_EQ(plan.jobs[0].digest->hex, std::string(64, 'a'));
    ASSERT_TRUE(plan.jobs[1].digest);
    EXPECT_EQ(plan.jobs[1].digest->kind, DigestKind::kMd5);

    facts.remote_document = R"({"version":"2","packages":{"mod_tarn.zip":{"sha256":"abc"}}})";
    EXPECT_FALSE(PlanUpgrade(facts).jobs[0].digest);  // malformed digests are not trusted
}

}  // namespace
}  // namespace launcher::update
