// Runs the real launcherctl for the catalogue commands.
#include <gtest/gtest.h>

#include "run_launcherctl.hpp"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

using CatalogueRun = launcherctl_test::ToolResult;

// `arguments` are plain words (the paths of this test hold no shell characters).
CatalogueRun RunCatalogue(const std::string& arguments) {
    return launcherctl_test::RunLauncherctl("catalogue " + arguments);
}

class LauncherctlCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("catalogue_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& content) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    fs::path dir_;
};

const char kModinfo[] =
    R"({"resVer":"2","modData":[{"name":"传奇","srvlist":"http://127.0.0.1/list.json"}]})";
const char kSrvlist[] = R"({"srvRoot":"example.test","custom":{},
    "serverGroup":[{"name":"电信","tag":1}],
    "serverData":[{"tag":1,"srvname":"一区","port":7000,"state":2,"mainsrvid":3},
                  {"tag":1,"srvname":"二区","srvip":"127.0.0.1","port":"7100","state":"5"},
                  {"tag":1,"srvname":"三区","srvip":"127.0.0.1","port":"7200","state":"1"}]})";

TEST_F(LauncherctlCatalogue, CheckPrintsModinfoAndServersInListOrder) {
    const CatalogueRun run = RunCatalogue("check --modinfo " + Write("mod.json", kModinfo) +
                                          " --srvlist " + Write("list.json", kSrvlist));
    ASSERT_EQ(run.status, 0);
    const auto result = nlohmann::json::parse(run.out);
    EXPECT_EQ(result["modinfo"]["resVer"], "2");
    EXPECT_EQ(result["modinfo"]["ModeItemAray"]["name"], "传奇");
    ASSERT_EQ(result["servers"].size(), 2u);
    EXPECT_EQ(result["servers"][0]["DisplayName"], "三区");
    EXPECT_EQ(result["servers"][0]["StateText"], "-新服");
    EXPECT_EQ(result["servers"][1]["Host"], "s3-example.test");
    EXPECT_EQ(result["servers"][1]["Port"], 7000);
}

TEST_F(LauncherctlCatalogue, DisguisedModinfoChecksLikeThePlainOne) {
    const std::string plain = Write("mod.json", kModinfo);
    const CatalogueRun disguised = RunCatalogue("disguise < " + plain);
    ASSERT_EQ(disguised.status, 0);
    EXPECT_EQ(disguised.out.find("srvlist"), std::string::npos);
    const CatalogueRun from_plain = RunCatalogue("check --modinfo " + plain);
    const CatalogueRun from_disguised =
        RunCatalogue("check --modinfo " + Write("mod.dis", disguised.out));
    EXPECT_EQ(from_disguised.status, 0);
    EXPECT_EQ(from_disguised.out, from_plain.out);
}

TEST_F(LauncherctlCatalogue, RejectedDocumentsExitNonZero) {
    const std::string good_mod = Write("good.json", kModinfo);
    const struct {
        const char* modinfo;
        const char* srvlist;  // null: none given
    } cases[] = {
        {"not json", nullptr},
        {R"({"resVer":"1"})", nullptr},
        {R"({"modData":{}})", nullptr},
        {R"({"modData":[{"srvlist":""}]})", nullptr},
        {nullptr, R"({"custom":{},"serverData":[]})"},
        {nullptr, R"({"serverGroup":[],"custom":{},"serverData":{}})"},
        {nullptr, "<html>"},
    };
    for (const auto& c : cases) {
        std::string arguments =
            "check --modinfo " + (c.modinfo ? Write("mod.json", c.modinfo) : good_mod);
        if (c.srvlist)
            arguments += " --srvlist " + Write("list.json", c.srvlist);
        const CatalogueRun run = RunCatalogue(arguments);
        EXPECT_NE(run.status, 0) << (c.modinfo ? c.modinfo : c.srvlist);
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_NE(RunCatalogue("check --modinfo " + (dir_ / "missing.json").string()).status, 0);
}

}  // namespace
