// What `launcherctl pack` refuses (bases that are no launcher, configurations that break the
// launcher) and what it does with a packed launcher and with packing in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "compiled_skin.hpp"
#include "core/profile/embedded.hpp"
#include "run_launcherctl.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::CompiledSkin;
using launcherctl_test::Has;
using launcherctl_test::ReadFile;
using launcherctl_test::ShellQuote;
using launcherctl_test::ToolRun;
using launcherctl_test::WriteFile;

// A configuration that pack accepts, used as the base of every variant; its Chinese Title and
// sAppName check that text outside ASCII survives packing and inspect.
const nlohmann::json kConfig = {
    {"Title", "热血传奇"},
    {"ServerListURL", "http://127.0.0.1:8080/srvlist.json"},
    {"sAppName", "热血传奇登录器"},
    {"nGMChannel", 3},
};

// Returns a copy of kConfig with one key set or added, so each case differs from the accepted base
// in exactly that key; kConfig itself never changes.
nlohmann::json With(const std::string& key, const nlohmann::json& value) {
    nlohmann::json config = kConfig;
    config[key] = value;
    return config;
}

// Each test starts in its own scratch folder holding a copy of the base fixture named "launcher".
// Every path and tool run is rooted there, so outputs land beside their inputs.
class LauncherctlPack : public testing::Test {
  protected:
    // fs::copy_file throws if the copy fails, which stops the test before any pack runs.
    void SetUp() override { fs::copy_file(LAUNCHER_BASE_FIXTURE, Temp("launcher")); }

    fs::path Temp(const std::string& name) const { return folder_ / name; }
    ToolRun Launcherctl(const std::string& arguments) const {
        return launcherctl_test::RunLauncherctlIn(folder_.path(), arguments);
    }
    // Packs `base` with the configuration text into `out`.
    ToolRun Pack(const fs::path& base, const std::string& config, const fs::path& out,
                 const std::string& more = "") const {
        // The configuration always goes through the same config.json, so each call overwrites the
        // previous text, and refusals name "config.json:" as their source. `more` is appended as
        // it stands and must start with a space.
        WriteFile(Temp("config.json"), config);
        return Launcherctl("pack --launcher " + ShellQuote(base) + " --config " +
                           ShellQuote(Temp("config.json")) + " -o " + ShellQuote(out) + more);
    }
    // Parses inspect's standard output without exceptions, so output that is not JSON yields a
    // discarded value and the field checks that follow fail. A non-zero status is reported but
    // does not stop the test.
    nlohmann::json Inspect(const fs::path& file) const {
        const ToolRun run = Launcherctl("inspect " + ShellQuote(file));
        EXPECT_EQ(run.status, 0) << run.err;
        return nlohmann::json::parse(run.out, nullptr, false);
    }

    launcher::testing::ScratchFolder folder_{"launcherctl_pack"};
};

TEST_F(LauncherctlPack, OnlyALauncherProgramIsABaseUnlessForced) {
    // The literal is split after \x7f because the hex escape would otherwise swallow the following
    // E. The explicit length 24 covers the 23 written characters plus the terminating NUL, giving
    // a file that opens like an ELF program but is none.
    WriteFile(Temp("random"), std::string("\x7f"
                                          "ELF\x02\x01\x01 random bytes \xfe\x01",
                                          24));
    WriteFile(Temp("empty"), "");
    // Three refusals: a real program that is no launcher, the ELF-looking bytes and an empty file.
    // Each must exit 1 and leave no output file.
    for (const fs::path& base : {fs::path("/bin/ls"), Temp("random"), Temp("empty")}) {
        const ToolRun run = Pack(base, kConfig.dump(), Temp("out"));
        EXPECT_EQ(run.status, 1) << base;
        EXPECT_TRUE(Has(run.err, "not a launcher program")) << run.err;
        EXPECT_FALSE(fs::exists(Temp("out"))) << base;
    }
    // --force accepts the same bytes: status 0, the refusal becomes a warning naming the base,
    // pack notes the missing profile fingerprint, and the configuration still reads back through
    // inspect.
    const ToolRun forced = Pack(Temp("random"), kConfig.dump(), Temp("out"), " --force");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(Has(forced.err, "warning: " + Temp("random").string() +
                                    " is not a launcher program"))
        << forced.err;
    EXPECT_TRUE(Has(forced.err, "carries no profile fingerprint")) << forced.err;
    EXPECT_EQ(Inspect(Temp("out"))["Title"], "热血传奇");
}

TEST_F(LauncherctlPack, APackedLauncherGetsItsConfigurationReplacedNotStacked) {
    // Held as int64 so the size arithmetic below and the comparison with inspect's SkinOffset use
    // one signed type.
    const auto base_size = static_cast<std::int64_t>(fs::file_size(Temp("launcher")));
    WriteFile(Temp("skin"), CompiledSkin("first"));
    ASSERT_EQ(
        Pack(Temp("launcher"), kConfig.dump(), Temp("once"), " --skin " + ShellQuote(Temp("skin")))
            .status,
        0);
    // A different skin for the repack, so the checks below can tell a kept, replaced or stacked
    // skin apart.
    const std::string second = CompiledSkin("second");
    WriteFile(Temp("skin"), second);
    const ToolRun again = Pack(Temp("once"), With("Title", "新版").dump(), Temp("twice"),
                               " --skin " + ShellQuote(Temp("skin")));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Has(again.err, "replaced")) << again.err;
    // The repacked file must hold the base once, the second skin once and 1440 bytes more.
    // Stacking onto "once" would carry the first pack's skin and configuration as well and make
    // the file larger.
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(Temp("twice"))),
              base_size + static_cast<std::int64_t>(second.size()) + 1440);
    const nlohmann::json record = Inspect(Temp("twice"));
    EXPECT_EQ(record["Title"], "新版");
    // The skin starts exactly where the base ends, and the prefix comparison below shows that the
    // base bytes themselves pass through both packs unchanged.
    EXPECT_EQ(record["SkinOffset"], base_size);
    EXPECT_EQ(record["SkinSize"], second.size());
    EXPECT_EQ(ReadFile(Temp("twice")).substr(0, static_cast<std::size_t>(base_size)),
              ReadFile(Temp("launcher")).substr(0, static_cast<std::size_t>(base_size)));
}

TEST_F(LauncherctlPack, TheOutputKeepsTheBaseModeAndRuns) {
    using fs::perms;
    // Each case sets the base mode, packs in place and expects the packed mode. Read and write
    // bits carry over unchanged, while the owner's execute bit is added when missing, as 0640
    // becoming 0740 shows.
    const struct {
        perms base;
        perms packed;
    } cases[] = {
        {perms(0755), perms(0755)},
        {perms(0750), perms(0750)},
        {perms(0640), perms(0740)},  // the output is a program: its owner may always run it
    };
    for (const auto& c : cases) {
        fs::permissions(Temp("launcher"), c.base);
        // Output and base are the same path, so this covers packing in place. The cases run in
        // turn on one file, so from the second case on, the base is already a packed launcher.
        const ToolRun run = Pack(Temp("launcher"), kConfig.dump(), Temp("launcher"));  // in place
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fs::status(Temp("launcher")).permissions(), c.packed);
        // The packed file must still start and exit 0, both with each mode set here and after
        // repeated in-place packs.
        EXPECT_EQ(launcherctl_test::RunCommand(ShellQuote(Temp("launcher"))).status, 0);
    }
}

TEST_F(LauncherctlPack, ConfigurationsThatBreakTheLauncherAreRefusedWithTheReason) {
    // Each case must exit 1, print its reason on standard error and write no file. "{}" shows a
    // missing Title counts as empty. "Game" and "gAME" show the clash with Game.exe is found
    // regardless of case. 101 bytes is too long for Title. The eleven CJK characters take 33 bytes
    // in UTF-8 and are refused for sAppName. 4294967296 is 2^32, one past the largest 32-bit
    // unsigned value. Misspelt keys get the known key suggested.
    const struct {
        std::string config;
        std::string reason;
    } cases[] = {
        {"{}", "Title is empty"},
        {With("Title", "").dump(), "Title is empty"},
        {With("sAppName", "").dump(), "sAppName is empty"},
        {With("sAppName", "Game").dump(), "overwrite the game client's Game.exe"},
        {With("sAppName", "gAME").dump(), "overwrite the game client's Game.exe"},
        {With("sAppName", "a/b").dump(), "plain file name"},
        {With("Title", std::string(101, 't')).dump(), "config.json: Title is 101 bytes long"},
        {With("sAppName", "一二三四五六七八九十十").dump(), "sAppName"},
        {With("Titel", "x").dump(), "config.json: unknown configuration key \"Titel\" (did you "
                                    "mean \"Title\"?)"},
        {With("ServerListUrl2", "x").dump(), "did you mean \"ServerListURL2\"?"},
        {With("nGMChannel", -1).dump(), "config.json: nGMChannel must be a whole number from 0"},
        {With("nGMNum", -5).dump(), "nGMNum"},
        {With("nGMNum", "5").dump(), "nGMNum"},
        {With("nGMChannel", 4294967296).dump(), "nGMChannel"},
        {With("SkinOffset", 0).dump(), "SkinOffset"},
        {"[1]", "not a JSON object"},
        {"{", "not valid JSON: parse error at line 1, column 2"},
        {"{\n  \"Title\": \"t\",\n  sAppName\n}", "line 3, column 3"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Pack(Temp("launcher"), c.config, Temp("out"));
        EXPECT_EQ(run.status, 1) << c.config;
        EXPECT_TRUE(Has(run.err, c.reason)) << c.config << '\n' << run.err;
        EXPECT_FALSE(fs::exists(Temp("out"))) << c.config;
    }
}

// Values the launcher works with but seldom meant, or cannot use: packed with a warning, refused
// with --strict.
TEST_F(LauncherctlPack, ConfigurationFindingsAreWarningsOrWithStrictErrors) {
    // Each finding is a warning with status 0 on a plain pack, and the same text with status 1 and
    // no output under --strict. "Local" is not taken as local mode, so that match is
    // case-sensitive, and ServerListURL3 is checked like ServerListURL.
    const struct {
        nlohmann::json config;
        std::string finding;
    } cases[] = {
        {With("ServerListURL", ""), "config.json: ServerListURL: warning: is empty: the launcher "
                                    "will run in local mode"},
        {With("ServerListURL", "local"), "ServerListURL: warning: is \"local\": the launcher will "
                                         "run in local mode"},
        {With("ServerListURL", "Local"), "ServerListURL: warning: \"Local\" is not an http://"},
        {With("ServerListURL", "htp://x/m.json"), "ServerListURL: warning: \"htp://x/m.json\" is not"},
        {With("ServerListURL3", "ftp://x/m.json"), "ServerListURL3: warning: \"ftp://x/m.json\""},
    };
    for (const auto& c : cases) {
        const ToolRun run = Pack(Temp("launcher"), c.config.dump(), Temp("out"));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Has(run.err, c.finding)) << c.finding << '\n' << run.err;
        // The lenient run's output is removed so the existence check after the strict run sees
        // only what that run wrote.
        fs::remove(Temp("out"));
        const ToolRun strict = Pack(Temp("launcher"), c.config.dump(), Temp("out"), " --strict");
        EXPECT_EQ(strict.status, 1) << c.finding;
        EXPECT_TRUE(Has(strict.err, c.finding)) << strict.err;
        EXPECT_FALSE(fs::exists(Temp("out"))) << c.finding;
    }
}

// The development profile's secrets are public: a launcher built with it is packed with a
// warning, never with --strict, and inspect says so too.
TEST_F(LauncherctlPack, ALauncherWithTheDevelopmentProfileIsNotForRelease) {
    using namespace launcher::profile;
    // The expectations follow whichever profile the tool was built with. With the development
    // profile, pack warns, inspect repeats the notice and --strict refuses; with any other
    // profile, none of this appears and --strict packs.
    const bool development = EmbeddedProfileFingerprint() == DevelopmentProfileFingerprint();
    const std::string notice = "not for release: built with the public development profile";
    const ToolRun run = Pack(Temp("launcher"), kConfig.dump(), Temp("out"));
    EXPECT_EQ(run.status, 0) << run.err;
    // The warning is prefixed with the base's path, not the output's.
    EXPECT_EQ(Has(run.err, Temp("launcher").string() + ": warning: " + notice), development)
        << run.err;
    EXPECT_EQ(Has(Launcherctl("inspect " + ShellQuote(Temp("out"))).err, notice), development);
    fs::remove(Temp("out"));
    EXPECT_EQ(Pack(Temp("launcher"), kConfig.dump(), Temp("out"), " --strict").status,
              development ? 1 : 0);
    EXPECT_EQ(fs::exists(Temp("out")), !development);
}

TEST_F(LauncherctlPack, RepackingKeepsTheSkinUnlessToldToDropIt) {
    const std::string skin = CompiledSkin();
    WriteFile(Temp("skin"), skin);
    ASSERT_EQ(
        Pack(Temp("launcher"), kConfig.dump(), Temp("once"), " --skin " + ShellQuote(Temp("skin")))
            .status,
        0);
    // Repacking "once" without --skin keeps its skin and says so. The bytes at the new SkinOffset
    // and SkinSize must equal the compiled skin exactly.
    const ToolRun kept = Pack(Temp("once"), With("Title", "新版").dump(), Temp("kept"));
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_TRUE(Has(kept.err, "keeping the skin")) << kept.err;
    const nlohmann::json record = Inspect(Temp("kept"));
    EXPECT_EQ(record["Title"], "新版");
    EXPECT_EQ(ReadFile(Temp("kept")).substr(record["SkinOffset"].get<std::size_t>(),
                                           record["SkinSize"].get<std::size_t>()), skin);

    // --no-skin leaves SkinSize 0; giving --skin and --no-skin together is a command-line
    // conflict, reported with status 2.
    const ToolRun dropped = Pack(Temp("kept"), kConfig.dump(), Temp("dropped"), " --no-skin");
    ASSERT_EQ(dropped.status, 0) << dropped.err;
    EXPECT_EQ(Inspect(Temp("dropped"))["SkinSize"], 0);
    EXPECT_EQ(Pack(Temp("kept"), kConfig.dump(), Temp("both"),
                   " --skin " + ShellQuote(Temp("skin")) + " --no-skin")
                  .status,
              2);
}

TEST_F(LauncherctlPack, OnlyACompiledSkinOfThisProfileIsPacked) {
    // The PNG signature followed by some text: a picture, not a compiled skin.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
    // A skin block with no content, built with a password other than this profile's, so only its
    // key makes it unusable.
    const launcher::Bytes other_key = launcher::skin::BuildSkinBlock({}, "another password");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"form.txt", "object MainForm: TMainForm\nend\n"},
        {"picture.png", png},
        {"other.bin", std::string(other_key.begin(), other_key.end())},
        {"empty.bin", ""},
    };
    // Each input (form text, picture, wrong key, empty) is refused with exit 1 and a hint naming
    // `launcherctl skin compile`, and no output is written.
    for (const auto& c : cases) {
        WriteFile(Temp(c.name), c.bytes);
        const ToolRun run = Pack(Temp("launcher"), kConfig.dump(), Temp("out"),
                                 " --skin " + ShellQuote(Temp(c.name)));
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_TRUE(Has(run.err, "launcherctl skin compile")) << run.err;
        EXPECT_FALSE(fs::exists(Temp("out"))) << c.name;
    }
}

TEST_F(LauncherctlPack, ALauncherBuiltOrPackedWithAnotherProfileIsRefused) {
    std::string other(launcher::profile::EmbeddedProfileText());
    // Appending an operator section makes the text differ from the embedded profile, so pack sees
    // another profile. same.ini holds the embedded text unchanged and is accepted.
    other += "\n[operator]\nname = another operator\n";
    WriteFile(Temp("other.ini"), other);
    WriteFile(Temp("same.ini"), std::string(launcher::profile::EmbeddedProfileText()));
    const std::string with_other = " --profile " + ShellQuote(Temp("other.ini"));

    const ToolRun refused = Pack(Temp("launcher"), kConfig.dump(), Temp("out"), with_other);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Has(refused.err, "built with another profile")) << refused.err;
    EXPECT_FALSE(fs::exists(Temp("out")));
    ASSERT_EQ(Pack(Temp("launcher"), kConfig.dump(), Temp("out"),
                   " --profile " + ShellQuote(Temp("same.ini")))
                  .status,
              0);
    // Every command that reads the launcher explains the mismatch the same way.
    for (const std::string command : {"inspect ", "skin check ", "skin decompile "}) {
        // The launcher was packed with same.ini. Reading it while naming other.ini must fail with
        // status 1 before anything reaches standard output.
        const ToolRun run = Launcherctl(command + ShellQuote(Temp("out")) + with_other);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_TRUE(Has(run.err, Temp("out").string() + " was built with another profile"))
            << command << run.err;
        EXPECT_EQ(run.out, "") << command;
    }
}

TEST_F(LauncherctlPack, TheSameInputsGiveTheSameBytes) {
    WriteFile(Temp("skin"), CompiledSkin());
    // `key generate -o NAME` writes NAME.pub beside the key, which the paths below rely on.
    for (const char* name : {"current", "next"})
        ASSERT_EQ(Launcherctl("key generate --unencrypted -o " + ShellQuote(Temp(name))).status, 0);
    const std::string current = Temp("current.pub").string();
    const std::string skin = " --skin " + ShellQuote(Temp("skin"));
    // Determinism is checked with no release key, with one key and with two. Equal inputs must
    // give identical files, and changing only nGMNum must change the bytes, so the output is not
    // merely constant.
    for (const std::string& keys :
         {std::string(), " --release-key " + ShellQuote(current),
          " --release-key " + ShellQuote(current + "," + Temp("next.pub").string())}) {
        ASSERT_EQ(Pack(Temp("launcher"), kConfig.dump(), Temp("one"), skin + keys).status, 0);
        ASSERT_EQ(Pack(Temp("launcher"), kConfig.dump(), Temp("two"), skin + keys).status, 0);
        ASSERT_EQ(Pack(Temp("launcher"), With("nGMNum", 1).dump(), Temp("three"), skin + keys)
                      .status,
                  0);
        EXPECT_EQ(ReadFile(Temp("one")), ReadFile(Temp("two"))) << keys;
        EXPECT_NE(ReadFile(Temp("one")), ReadFile(Temp("three"))) << keys;
    }
}

}  // namespace

namespace {

TEST_F(LauncherctlPack, ReleaseKeysAreStoredBesideTheSkinShownAndKeptOnRepack) {
    std::vector<std::string> ids;
    for (const char* name : {"current", "next", "third"}) {
        const ToolRun run = Launcherctl("key generate --unencrypted -o " + ShellQuote(Temp(name)));
        ASSERT_EQ(run.status, 0) << run.err;
        // "key ID " is 7 characters, so the next 16 are the ID that inspect and the repack message
        // report.
        ids.push_back(run.out.substr(7, 16));  // "key ID XXXXXXXXXXXXXXXX"
    }
    const std::string skin = CompiledSkin();
    WriteFile(Temp("skin"), skin);
    // Two keys passed as one comma-separated argument.
    const std::string two = " --release-key " + ShellQuote(Temp("current.pub").string() + "," +
                                                            Temp("next.pub").string());
    const ToolRun keyed = Pack(Temp("launcher"), kConfig.dump(), Temp("packed"),
                               two + " --skin " + ShellQuote(Temp("skin")));
    ASSERT_EQ(keyed.status, 0) << keyed.err;
    // With keys present, neither pack nor inspect says anything about unsigned documents.
    EXPECT_FALSE(Has(keyed.err, "unsigned")) << keyed.err;
    EXPECT_FALSE(Has(Launcherctl("inspect " + ShellQuote(Temp("packed"))).err, "unsigned"));
    const nlohmann::json packed = Inspect(Temp("packed"));
    // inspect lists the IDs in the order the keys were given.
    EXPECT_EQ(packed["ReleaseKeys"], nlohmann::json({ids[0], ids[1]}));
    const std::string bytes = ReadFile(Temp("packed"));
    EXPECT_EQ(bytes.substr(packed["SkinOffset"].get<std::size_t>(), packed["SkinSize"].get<std::size_t>()),
              skin);

    // Repacking without any key option keeps the keys the base carries and names them in their
    // stored order.
    const ToolRun repacked = Pack(Temp("packed"), kConfig.dump(), Temp("repacked"));
    ASSERT_EQ(repacked.status, 0) << repacked.err;
    EXPECT_TRUE(Has(repacked.err, "keeping the release keys " + Temp("packed").string() +
                                      " carries (" + ids[0] + ", " + ids[1] + ")"))
        << repacked.err;
    EXPECT_EQ(Inspect(Temp("repacked"))["ReleaseKeys"], packed["ReleaseKeys"]);
    // Two ways to end with no key: clearing the keyed file with --no-release-key, and packing the
    // fresh launcher with no key option. Both must leave an empty ReleaseKeys and warn about
    // unsigned documents.
    for (const std::string& unkeyed : {std::string(" --no-release-key"), std::string()}) {
        const fs::path base = unkeyed.empty() ? Temp("launcher") : Temp("packed");
        const ToolRun cleared = Pack(base, kConfig.dump(), Temp("cleared"), unkeyed);
        ASSERT_EQ(cleared.status, 0) << cleared.err;
        // find equals rfind only when the text occurs at most once; together with Has below, this
        // requires exactly one warning.
        EXPECT_EQ(cleared.err.find("accepts unsigned documents"),
                  cleared.err.rfind("accepts unsigned documents"))
            << "said once:\n" << cleared.err;
        EXPECT_TRUE(Has(cleared.err, "accepts unsigned documents")) << cleared.err;
        EXPECT_EQ(Inspect(Temp("cleared"))["ReleaseKeys"], nlohmann::json::array());
        EXPECT_TRUE(Has(Launcherctl("inspect " + ShellQuote(Temp("cleared"))).err,
                        "carries no release key: it accepts unsigned documents"));
    }
    // The closing quote that ShellQuote put at the end of `two` is cut off and put back after the
    // third path, so the quoted list holds three keys; pack rejects that with status 2.
    EXPECT_EQ(Pack(Temp("launcher"), kConfig.dump(), Temp("three"),
                   two.substr(0, two.size() - 1) + "," + Temp("third.pub").string() + "'")
                  .status,
              2);
}

}  // namespace
