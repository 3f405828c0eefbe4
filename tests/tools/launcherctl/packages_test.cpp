#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/update/upgrade_plan.hpp"
#include "run_launcherctl.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::RunLauncherctl;
using launcherctl_test::ShellQuote;

TEST(PackagesPublish, WritesTheDigestsTheLauncherChecks) {
    const fs::path folder = fs::path(testing::TempDir()) / ("publish_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "mod_tarn.zip") << "abc";

    const auto result =
        RunLauncherctl("packages publish " + ShellQuote(folder.string()) + " --version 1.2.9");
    ASSERT_EQ(result.status, 0);
    std::ifstream written(folder / "mod_tarn_version.txt");
    const std::string document{std::istreambuf_iterator<char>(written), {}};
    EXPECT_EQ(document, result.out);

    launcher::update::UpgradeFacts facts;
    facts.remote_document = document;
    const auto plan = launcher::update::PlanUpgrade(facts);  // no Game.exe: the full package
    ASSERT_EQ(plan.jobs.size(), 2u);
    ASSERT_TRUE(plan.jobs[0].digest);
    EXPECT_EQ(plan.jobs[0].digest->hex,
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(plan.jobs[1].digest);  // no patch package in the folder

    EXPECT_EQ(RunLauncherctl("packages publish " + ShellQuote(folder.string()) +
                             " --version 1 --digest md5")
                      .out.find("900150983cd24fb0d6963f7d28e17f72") != std::string::npos,
              true);
    EXPECT_EQ(RunLauncherctl("packages publish " + ShellQuote(folder.string())).status, 2);
    EXPECT_EQ(RunLauncherctl("packages publish /nonexistent --version 1").status, 2);
    fs::remove_all(folder);
}

}  // namespace
