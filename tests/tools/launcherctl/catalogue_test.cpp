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
    // Every call starts with the catalogue subcommand, so arguments begin with its own verb, such
    // as check or disguise.
    return launcherctl_test::RunLauncherctl("catalogue " + arguments);
}

class LauncherctlCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per process id; it is created if missing but not emptied, and TearDown
        // removes it together with everything the test wrote.
        dir_ = fs::temp_directory_path() / ("catalogue_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Overwrites any earlier file of that name, which the case loops rely on when they reuse
    // mod.json and list.json. It returns the full path, ready to paste into arguments.
    std::string Write(const std::string& name, const std::string& content) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    fs::path dir_;
};

// One mod entry whose name and srvlist are echoed back by check.
const char kModinfo[] =
    R"({"resVer":"2","modData":[{"name":"传奇","srvlist":"http://127.0.0.1/list.json"}]})";
// Three servers in one group: the first has no srvip but has a mainsrvid, and ports and states
// appear both as numbers and as strings.
const char kSrvlist[] = R"({"srvRoot":"example.test","custom":{},
    "serverGroup":[{"name":"电信","tag":1}],
    "serverData":[{"tag":1,"srvname":"一区","port":7000,"state":2,"mainsrvid":3},
                  {"tag":1,"srvname":"二区","srvip":"127.0.0.1","port":"7100","state":"5"},
                  {"tag":1,"srvname":"三区","srvip":"127.0.0.1","port":"7200","state":"1"}]})";

TEST_F(LauncherctlCatalogue, CheckPrintsModinfoAndServersInListOrder) {
    const CatalogueRun run = RunCatalogue("check --modinfo " + Write("mod.json", kModinfo) +
                                          " --srvlist " + Write("list.json", kSrvlist));
    ASSERT_EQ(run.status, 0);
    // stdout must hold exactly one JSON document.
    const auto result = nlohmann::json::parse(run.out);
    EXPECT_EQ(result["modinfo"]["resVer"], "2");
    // The name from modData[0] is reported under ModeItemAray.
    EXPECT_EQ(result["modinfo"]["ModeItemAray"]["name"], "传奇");
    // Only two of the three servers come out; 二区, the one with state "5", is left out.
    ASSERT_EQ(result["servers"].size(), 2u);
    EXPECT_EQ(result["servers"][0]["DisplayName"], "三区");
    EXPECT_EQ(result["servers"][0]["StateText"], "-新服");
    // 一区 gives no srvip, and its host is expected as s3-example.test, matching its mainsrvid 3 and
    // the srvRoot example.test. Its numeric port comes through as the number 7000.
    EXPECT_EQ(result["servers"][1]["Host"], "s3-example.test");
    EXPECT_EQ(result["servers"][1]["Port"], 7000);
}

TEST_F(LauncherctlCatalogue, DisguisedModinfoChecksLikeThePlainOne) {
    const std::string plain = Write("mod.json", kModinfo);
    // disguise reads the document on standard input and writes the disguised form to standard
    // output, which must no longer show the srvlist key as plain text.
    const CatalogueRun disguised = RunCatalogue("disguise < " + plain);
    ASSERT_EQ(disguised.status, 0);
    EXPECT_EQ(disguised.out.find("srvlist"), std::string::npos);
    const CatalogueRun from_plain = RunCatalogue("check --modinfo " + plain);
    const CatalogueRun from_disguised =
        RunCatalogue("check --modinfo " + Write("mod.dis", disguised.out));
    EXPECT_EQ(from_disguised.status, 0);
    // Both checks must print exactly the same output, so disguising loses nothing that check
    // reads.
    EXPECT_EQ(from_disguised.out, from_plain.out);
}

TEST_F(LauncherctlCatalogue, RejectedDocumentsExitNonZero) {
    const std::string good_mod = Write("good.json", kModinfo);
    // Each case holds one bad document: either a broken modinfo with no srvlist given, or the good
    // modinfo paired with a broken srvlist.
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
        // A rejected document must print nothing to stdout, not even partial results.
        EXPECT_TRUE(run.out.empty());
    }
    // A modinfo path that does not exist is rejected as well.
    EXPECT_NE(RunCatalogue("check --modinfo " + (dir_ / "missing.json").string()).status, 0);
}

// Each finding names the document and where in it; warnings keep exit 0 unless --strict.
TEST_F(LauncherctlCatalogue, FindingsNameThePlaceAndStrictFailsOnWarnings) {
    // One group and one server whose tag matches it; with kGoodMod this yields no finding even
    // under --strict, as the last check of this test shows.
    const char kGoodList[] = R"({"custom":{},"serverGroup":[{"name":"电信","tag":1}],
        "serverData":[{"tag":1,"srvip":"127.0.0.1","port":7000,"state":2}]})";
    const char kGoodMod[] = R"({"modData":[{"srvlist":"http://127.0.0.1/l.json",
        "winURL":"http://127.0.0.1/win/"}]})";
    // status is 1 where a case holds an error and 0 where it holds only warnings. The warnings
    // cover a non-ftp srvlist, a winURL without a trailing slash, port 70000, a server tag no
    // group has, a group no server uses, an empty serverData and a server without srvip.
    const struct {
        const char* modinfo;  // null: kGoodMod
        const char* srvlist;  // null: kGoodList
        int status;           // without --strict
        const char* finding;
    } cases[] = {
        {"{\n  \"modData\": [\n    {\"srvlist\" \"x\"}]}", nullptr, 1, "mod.json:3:18: error"},
        {"{\"modData\":[{\"srvlist\":\"ftp://h/l\",\"winURL\":\"http://h/w/\"}]}", nullptr, 0,
         "$.modData[0].srvlist: warning"},
        {"{\"modData\":[{\"srvlist\":\"http://h/l\",\"winURL\":\"http://h/win\"}]}", nullptr,
         0, "$.modData[0].winURL: warning"},
        {nullptr, R"({"serverGroup":[],"serverData":[]})", 1, "list.json: $.custom: error"},
        {nullptr, "{\"custom\":{},\n\"serverGroup\":[],\n\"serverData\":[}", 1,
         "list.json:3:15: error"},
        {nullptr, R"({"custom":{},"serverGroup":[{"tag":1}],
            "serverData":[{"tag":1,"srvip":"h","port":70000,"state":1}]})",
         0, "$.serverData[0].port: warning"},
        {nullptr, R"({"custom":{},"serverGroup":[{"tag":1}],
            "serverData":[{"tag":1,"srvip":"h","port":"7000","state":1},
                          {"tag":2,"srvip":"h","port":"7000","state":1}]})",
         0, "$.serverData[1].tag: warning"},
        {nullptr, R"({"custom":{},"serverGroup":[{"tag":1},{"tag":2}],
            "serverData":[{"tag":1,"srvip":"h","port":"7000","state":1}]})",
         0, "$.serverGroup[1]: warning"},
        {nullptr, R"({"custom":{},"serverGroup":[],"serverData":[]})", 0, "$.serverData: warning"},
        {nullptr, R"({"custom":{},"serverGroup":[{"tag":1}],
            "serverData":[{"tag":1,"port":"7000","state":1}]})",
         0, "$.serverData[0].srvip: warning"},
    };
    // Both files are rewritten on every pass, so a case changes only the document it names.
    for (const auto& c : cases) {
        const std::string arguments =
            "catalogue check --modinfo " + Write("mod.json", c.modinfo ? c.modinfo : kGoodMod) +
            " --srvlist " + Write("list.json", c.srvlist ? c.srvlist : kGoodList);
        const auto run = launcherctl_test::RunLauncherctlIn(dir_, arguments);
        EXPECT_EQ(run.status, c.status) << c.finding << "\n" << run.err;
        // Findings go to stderr and are matched as text with Has: a syntax fault carries the file
        // name, line and column, and a structural one carries a JSON path such as
        // $.serverData[1].tag.
        EXPECT_TRUE(launcherctl_test::Has(run.err, c.finding)) << run.err;
        if (c.status == 0) {
            // Every case with only warnings must end with status 1 once --strict is added.
            EXPECT_EQ(launcherctl_test::RunLauncherctlIn(dir_, arguments + " --strict").status, 1);
        }
    }
    const auto clean = launcherctl_test::RunLauncherctlIn(
        dir_, "catalogue check --strict --modinfo " + Write("mod.json", kGoodMod) +
                  " --srvlist " + Write("list.json", kGoodList));
    EXPECT_EQ(clean.status, 0) << clean.err;
    // A clean pair must leave stderr empty, not merely end with status 0.
    EXPECT_EQ(clean.err, "");
}

TEST_F(LauncherctlCatalogue, UpdateItemsAndLauncherUpdateAreChecked) {
    // Thirty-two hex digits, used where the cases need a well-formed value in Code and
    // LoginVerMD5.
    const std::string digest = "0cc175b9c0f1b6a831c399e269772661";
    // An empty finding means stderr must stay empty. An ftp Url passes when DownKind is 3 but
    // draws a finding without it. LoginVerURL is warned both for a scheme other than http and for
    // a trailing slash.
    const struct {
        std::string member;
        const char* finding;  // empty: no finding
    } cases[] = {
        {R"("updateItems":[{"Url":"http://h/a","Code":")" + digest +
             R"(","FileName":"a.pak","Path":"$data","DownKind":0,"DownType":1}])",
         ""},
        {R"("updateItems":[{"Url":"ftp://h/a","FileName":"a","DownKind":3}])", ""},
        {R"("updateItems":[{"Url":"http://h/a","FileName":"a","DownKind":7}])",
         "$.updateItems[0].DownKind"},
        {R"("updateItems":[{"Url":"http://h/a","FileName":"a","DownType":3}])",
         "$.updateItems[0].DownType"},
        {R"("updateItems":[{"Url":"http://h/a","FileName":"a","Code":"abc"}])",
         "$.updateItems[0].Code"},
        {R"("updateItems":[{"Url":"http://h/a","FileName":"a","Path":"../.."}])",
         "$.updateItems[0].Path"},
        {R"("updateItems":[{"Url":"http://h/a","FileName":"d/a"}])",
         "$.updateItems[0].FileName"},
        {R"("updateItems":[{"Url":"ftp://h/a","FileName":"a"}])", "$.updateItems[0].Url"},
        {R"("updateItems":[3])", "$.updateItems[0]: warning"},
        {R"("launcher":{"LoginVerURL":"http://h/l","LoginVerFile":"l","LoginVerMD5":")" +
             digest + R"("})",
         ""},
        {R"("launcher":{"LoginVerURL":"http://h/l","LoginVerFile":"l","LoginVerMD5":"x"})",
         "$.launcher.LoginVerMD5"},
        {R"("launcher":{"LoginVerURL":"http://h/l","LoginVerFile":"a/l","LoginVerMD5":")" +
             digest + R"("})",
         "$.launcher.LoginVerFile"},
        {R"("launcher":{"LoginVerURL":"h/l","LoginVerFile":"l","LoginVerMD5":")" + digest +
             R"("})",
         "$.launcher.LoginVerURL"},
        {R"("launcher":{"LoginVerURL":"htp://h/l","LoginVerFile":"l","LoginVerMD5":")" +
             digest + R"("})",
         "$.launcher.LoginVerURL: warning: is not an http"},
        {R"("launcher":{"LoginVerURL":"http://h/l/","LoginVerFile":"l","LoginVerMD5":")" +
             digest + R"("})",
         "$.launcher.LoginVerURL: warning: ends in '/'"},
        {R"("updateItems":[{"Url":"htp://h/a","FileName":"a"}])", "$.updateItems[0].Url"},
    };
    for (const auto& c : cases) {
        // Each case adds one member to a modinfo whose srvlist and winURL are valid, so any
        // finding comes from that member alone.
        const std::string mod = R"({"modData":[{"srvlist":"http://h/l","winURL":"http://h/w/"}],)" +
                                c.member + "}";
        const auto run = launcherctl_test::RunLauncherctlIn(
            dir_, "catalogue check --modinfo " + Write("mod.json", mod));
        // No --strict here, so every case, with or without a finding, must end with status 0.
        EXPECT_EQ(run.status, 0) << c.member;
        if (*c.finding) {
            EXPECT_TRUE(launcherctl_test::Has(run.err, c.finding)) << c.member << "\n" << run.err;
        } else {
            EXPECT_EQ(run.err, "") << c.member;
        }
    }
}

}  // namespace
