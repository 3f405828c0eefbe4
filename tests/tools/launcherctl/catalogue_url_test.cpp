// `catalogue check --url` against a catalogue published with the real `launcherctl serve`.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "run_launcherctl.hpp"
#include "support/refused_port.hpp"
#include "support/serve_process.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::testing::ServeProcess;
using launcherctl_test::Has;
using launcherctl_test::RunLauncherctlIn;
using launcherctl_test::WriteFile;

// This is the value Publish puts in LoginVerMD5 for the launcher file l, which holds "a";
// ReportsWhatAPlayerWouldHit shows that the check reports l's MD5 as this value.
const std::string kDigestOfA = "0cc175b9c0f1b6a831c399e269772661";
// Sha256 values given for the launcher file l, which holds "a", and for a.pak, which holds "x";
// putting kSha256OfX on the launcher is a case that must be refused.
const std::string kSha256OfA = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb";
const std::string kSha256OfX = "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881";

// Each test publishes a working catalogue under www through a real launcherctl serve and runs
// catalogue check against its addresses. Publish can be called again to restore the published
// files.
class CataloguePublished : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name in the folder keeps the tests of one process apart, just as the process id
        // keeps processes apart.
        folder_ = fs::path(testing::TempDir()) /
                  ("catalogue_url_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_ / "www" / "win");
        // Port 0 lets the serve process pick a free port; its first output line carries the
        // address.
        serve_.emplace(LAUNCHERCTL, std::vector<std::string>{"serve", "--http", "127.0.0.1:0",
                                                             "--root", (folder_ / "www").string()});
        const std::string line = serve_->ReadLine();
        base_ = line.substr(line.find("http://")) + "/";
        Publish(kDigestOfA);
    }
    void TearDown() override {
        // Stop waits for the serve process to end before the folder it serves is removed.
        serve_->Stop(SIGTERM);
        fs::remove_all(folder_);
    }

    // A catalogue whose every address works; the published launcher's digest is kDigestOfA.
    void Publish(const std::string& launcher_md5) {
        // resVer ?v=1 is appended to package addresses, as findings such as win/mod_tarn.zip?v=1
        // show. The stated sizes match the files written below: a.pak holds x and l holds a, one
        // byte each.
        const fs::path www = folder_ / "www";
        WriteFile(www / "mod.json",
                  R"({"resVer":"?v=1","modData":[{"srvlist":")" + base_ +
                      R"(list.json","winURL":")" + base_ + R"(win/"}],
                  "updateItems":[{"Url":")" + base_ + R"(a.pak","FileName":"a.pak",
                                  "Sha256":")" + kSha256OfX + R"(","Size":1}],
                  "launcher":{"LoginVerURL":")" + base_ + R"(l","LoginVerFile":"l",
                              "LoginVerMD5":")" + launcher_md5 + R"(",
                              "LoginVerSha256":")" + kSha256OfA + R"(","LoginVerSize":1}})");
        WriteFile(www / "list.json", R"({"custom":{},"serverGroup":[{"tag":1,"name":"一"}],
            "serverData":[{"tag":1,"srvip":"127.0.0.1","port":7000,"state":1}]})");
        // mod_tarn.zip holds two bytes, which the first test expects as (2 bytes).
        // mod_tarn_patch.zip is not written, and that gives the one warning a fresh catalogue
        // draws.
        WriteFile(www / "win" / "mod_tarn.zip", "PK");
        WriteFile(www / "win" / "mod_tarn_version.txt", R"({"version":"1"})");
        WriteFile(www / "a.pak", "x");
        WriteFile(www / "l", "a");
    }

    launcherctl_test::ToolRun Check(const std::string& options) {
        // Runs catalogue check in the test folder, where the key files and signatures are made.
        return RunLauncherctlIn(folder_, "catalogue check " + options);
    }

    fs::path folder_;
    std::optional<ServeProcess> serve_;
    std::string base_;
};

TEST_F(CataloguePublished, FollowsTheCatalogueAsTheLauncherDoes) {
    const auto run = Check("--url " + base_ + "mod.json");
    EXPECT_EQ(run.status, 0) << run.err;
    // stdout lists each address the check fetched, the launcher file together with its MD5.
    for (const std::string fetched :
         {"list.json", "win/mod_tarn_version.txt", "win/mod_tarn.zip?v=1 (2 bytes)", "a.pak",
          "l (MD5 0cc175b9c0f1b6a831c399e269772661)"})
        EXPECT_TRUE(Has(run.out, base_ + fetched)) << fetched << "\n" << run.out;
    // The only thing missing is the patch package.
    EXPECT_TRUE(Has(run.err, base_ + "win/mod_tarn_patch.zip?v=1: warning")) << run.err;
    // Only warnings are found, so the status is 0 without --strict and 1 with it.
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;
    EXPECT_EQ(Check("--url " + base_ + "mod.json --strict").status, 1);
}

TEST_F(CataloguePublished, ReportsWhatAPlayerWouldHit) {
    // The port from RefusedPort is used for an address that must fail to connect.
    const launcher::testing::RefusedPort refused_port;
    const std::string refused = "http://127.0.0.1:" + std::to_string(refused_port.Port()) + "/";
    // The second case has no working address at all, so it is an error. The third passes a server
    // list where a modinfo is expected.
    const struct {
        std::string options;
        int status;
        std::string finding;
    } cases[] = {
        // A broken main address with a working backup: the player sees the fallback only.
        {"--url " + base_ + "none.json --backup " + base_ + "mod.json", 0,
         base_ + "none.json: warning: cannot be fetched: HTTP status 404"},
        {"--url " + base_ + "none.json --backup " + base_ + "gone.json", 1,
         base_ + "none.json: error: no address"},
        {"--url " + base_ + "list.json", 1, base_ + "list.json: $.modData: error"},
        // The transfer's own cause, not the document size limit it never reached.
        {"--url " + refused + "mod.json", 1,
         refused + "mod.json: warning: cannot be fetched: Failed to connect"},
    };
    for (const auto& c : cases) {
        const auto run = Check(c.options);
        EXPECT_EQ(run.status, c.status) << c.options << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.finding)) << c.finding << "\n" << run.err;
    }
    // Publishing again with an MD5 of 32 f characters, then removing list.json and a.pak, checks
    // three faults in one run. A missing server list is an error and a missing update item only a
    // warning. A launcher file whose digest differs is an error naming the digest the file really
    // has.
    Publish(std::string(32, 'f'));
    fs::remove(folder_ / "www" / "list.json");
    fs::remove(folder_ / "www" / "a.pak");
    const auto run = Check("--url " + base_ + "mod.json");
    EXPECT_TRUE(Has(run.err, base_ + "list.json: error: cannot be fetched: HTTP status 404"))
        << run.err;
    EXPECT_TRUE(Has(run.err, base_ + "a.pak: warning")) << run.err;
    EXPECT_TRUE(Has(run.err, base_ + "l: error: has MD5 " + kDigestOfA)) << run.err;
}

// With --pub each catalogue document needs a valid signature beside it, as a launcher packed
// with that key asks; an unsigned or forged one is what a player's launcher would refuse.
TEST_F(CataloguePublished, WithAKeyEveryDocumentNeedsItsSignature) {
    // key generate writes release.key and release.pub beside this path, used below as --key and
    // --pub.
    const std::string key = (folder_ / "release").string();
    ASSERT_EQ(RunLauncherctlIn(folder_, "key generate --unencrypted -o " + key).status, 0);
    const fs::path www = folder_ / "www";
    const std::string mod = base_ + "mod.json";
    // Without signatures, mod.json is warned as having no signature, and since its signature is
    // required no address is left, which is the error.
    auto unsigned_run = Check("--url " + mod + " --pub " + key + ".pub");
    EXPECT_EQ(unsigned_run.status, 1);
    EXPECT_TRUE(Has(unsigned_run.err, mod + ": error: no address")) << unsigned_run.err;
    EXPECT_TRUE(Has(unsigned_run.err, mod + ": warning: has no signature")) << unsigned_run.err;

    // catalogue sign signs the three documents the check demands signatures for: mod.json, the
    // server list and the version file.
    const std::string sign = "catalogue sign " + (www / "mod.json").string() + " " +
                             (www / "list.json").string() + " " +
                             (www / "win" / "mod_tarn_version.txt").string() +
                             " --key " + key + ".key";
    ASSERT_EQ(RunLauncherctlIn(folder_, sign).status, 0);
    const auto signed_run = Check("--url " + mod + " --pub " + key + ".pub");
    EXPECT_EQ(signed_run.status, 0) << signed_run.err;
    // The signature is fetched from the document's address with .minisig appended.
    EXPECT_TRUE(Has(signed_run.out, "verified " + base_ + "list.json.minisig")) << signed_run.out;

    // list.json changes after signing, so its old signature no longer matches and must be refused.
    WriteFile(www / "list.json", R"({"custom":{},"serverGroup":[],"serverData":[]})");
    const auto forged = Check("--url " + mod + " --pub " + key + ".pub");
    EXPECT_EQ(forged.status, 1);
    EXPECT_TRUE(Has(forged.err, base_ + "list.json: error: signature refused")) << forged.err;
}

// Expired signatures lock players of a keyed launcher out, so they are errors; one about to
// expire is a warning in time to sign again. Two keys are checked as a launcher packed with
// both (current and next) checks them.
TEST_F(CataloguePublished, ExpiringAndExpiredSignaturesAreReportedWithTheirDate) {
    const fs::path www = folder_ / "www";
    WriteFile(www / "win" / "mod_tarn_patch.zip", "PK");  // the expiry is the only warning
    for (const char* name : {"current", "next"})
        ASSERT_EQ(RunLauncherctlIn(folder_, "key generate --unencrypted -o " +
                                                (folder_ / name).string())
                      .status,
                  0);
    // Returns the run so the caller can read the date it prints; terms carry extra options such as
    // --expires or --comment.
    const auto sign = [&](const fs::path& document, const std::string& key,
                          const std::string& terms) {
        return RunLauncherctlIn(folder_, "sign " + document.string() + " --key " +
                                             (folder_ / key).string() + ".key " + terms);
    };
    // mod.json is signed with the next key and set to expire in 3 days.
    const auto soon = sign(www / "mod.json", "next", "--expires 3");
    ASSERT_EQ(soon.status, 0) << soon.err;
    // The 20 characters after "expires " hold the date in the same form as 2020-01-02T03:04:05Z,
    // which is 20 characters long.
    const std::string soon_date = soon.out.substr(soon.out.find("expires ") + 8, 20);
    // list.json is signed with the current key and gets a trusted comment whose expiry lies in the
    // past.
    ASSERT_EQ(sign(www / "list.json", "current",
                   "--comment " + launcherctl_test::ShellQuote(
                                      "file:list.json\trelease:1\texpires:2020-01-02T03:04:05Z"))
                  .status,
              0);
    ASSERT_EQ(sign(www / "win" / "mod_tarn_version.txt", "current", "").status, 0);

    const std::string mod = base_ + "mod.json";
    // --pub takes both public keys as one comma-joined list.
    const std::string both =
        " --pub " + (folder_ / "current.pub").string() + "," + (folder_ / "next.pub").string();
    const std::string nearly = mod + ": warning: its signature expires on " + soon_date +
                               " (expires in 3 days)";
    const std::string expired =
        base_ + "list.json: error: its signature expired on 2020-01-02T03:04:05Z";
    // With only the current key, mod.json, which was signed by next, is refused as untrusted, and
    // that is a warning; the run still ends with status 1.
    const struct {
        std::string options;
        int status;
        std::vector<std::string> findings;
    } cases[] = {
        {both, 1, {nearly, expired}},
        {"", 1, {nearly, expired}},  // without keys the published signatures are still read
        {" --pub " + (folder_ / "current.pub").string(), 1,
         {mod + ": warning: signature refused: signed by a key that is not trusted"}},
    };
    for (const auto& c : cases) {
        const auto run = Check("--url " + mod + c.options);
        EXPECT_EQ(run.status, c.status) << c.options << "\n" << run.err;
        for (const std::string& finding : c.findings)
            EXPECT_TRUE(Has(run.err, finding)) << finding << "\n" << run.err;
    }

    // Re-signing list.json to expire in 15 days clears the error; 15 days draws no warning, so the
    // near expiry of mod.json remains the one warning.
    ASSERT_EQ(sign(www / "list.json", "next", "--expires 15").status, 0);
    const auto renewed = Check("--url " + mod + both);
    EXPECT_EQ(renewed.status, 0) << renewed.err;
    // The first "warning" must sit inside the near-expiry finding, and the next check makes it the
    // last one as well.
    EXPECT_EQ(renewed.err.find("warning"), renewed.err.find(nearly) + nearly.find("warning"))
        << "the one warning is the near expiry:\n" << renewed.err;
    EXPECT_EQ(renewed.err.find("warning"), renewed.err.rfind("warning")) << renewed.err;
    EXPECT_EQ(Check("--url " + mod + both + " --strict").status, 1);
    // Naming next.pub twice in --pub ends the run with status 2.
    EXPECT_EQ(Check("--url " + mod + both + "," + (folder_ / "next.pub").string()).status, 2);
}

// The check refuses what a launcher packed with the key refuses, by the launcher's own rules:
// each case changes one published document of a catalogue that passes, signs it again, and
// must see the one error that launcher would hit.
TEST_F(CataloguePublished, WithAKeyWhatTheLauncherRefusesIsAnError) {
    const fs::path www = folder_ / "www";
    const std::string key = (folder_ / "release").string();
    ASSERT_EQ(RunLauncherctlIn(folder_, "key generate --unencrypted -o " + key).status, 0);
    // Every signing must succeed; the document is signed with the release key, with any extra
    // options taken from more.
    const auto sign = [&](const fs::path& document, const std::string& more = "") {
        ASSERT_EQ(RunLauncherctlIn(folder_, "sign " + document.string() + " --key " + key +
                                                ".key " + more)
                      .status,
                  0);
    };
    // Replaces the first occurrence of from, which must exist, and then signs the document again,
    // so only the content change is at fault.
    const auto edit = [&](const fs::path& document, const std::string& from,
                          const std::string& to) {
        std::string text = launcherctl_test::ReadFile(document);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        WriteFile(document, text.replace(text.find(from), from.size(), to));
        sign(document);
    };
    const std::string mod = base_ + "mod.json";
    const std::string version = base_ + "win/mod_tarn_version.txt";
    // Sixty-four hex characters, so the package entry is faulted only for its size.
    const std::string package_sha256(64, 'a');
    // The empty change is the baseline and must pass; with its empty finding, Has always holds. In
    // the a.pak case the file grows without mod.json being signed again, so the signed Size of 1
    // stays.
    const struct {
        std::function<void()> change;
        std::string finding;
    } cases[] = {
        {[] {}, ""},
        {[&] { edit(www / "mod.json", R"("Size":1)", R"("Size":0)"); },
         mod + ": update item \"a.pak\": error: the signed document names no size"},
        {[&] { edit(www / "mod.json", R"("LoginVerSha256")", R"("LoginVerSha")"); },
         mod + ": $.launcher: error: the signed document names no sha256"},
        {[&] { edit(www / "mod.json", kSha256OfA, kSha256OfX); },
         base_ + "l: error: its sha256 differs from the signed one"},
        {[&] {
             // l grows to two bytes while the signed LoginVerSize stays 1.
             WriteFile(www / "l", "ab");
             edit(www / "mod.json", R"("LoginVerSize":1)", R"("LoginVerSize":1,"LoginVerZip":1)");
         },
         base_ + "l: error: has 2 bytes, more than the signed 1: the transfer stops there"},
        {[&] {
             edit(www / "win" / "mod_tarn_version.txt", R"("1")",
                  R"("1","packages":{"mod_tarn.zip":{"sha256":")" + package_sha256 + R"("}})");
         },
         version + ": error: mod_tarn.zip: the signed document names no size"},
        {[&] { WriteFile(www / "a.pak", "xy"); },
         base_ + "a.pak: error: has 2 bytes, more than the signed 1: the transfer stops there"},
        {[&] {
             edit(www / "win" / "mod_tarn_version.txt", R"("1")",
                  R"("1","packages":{"mod_tarn.zip":{"sha256":")" + package_sha256 +
                      R"(","size":1}})");
         },
         base_ + "win/mod_tarn.zip?v=1: error: has 2 bytes, more than the signed 1"},
        {[&] {
             // A signature made for other.json, copied in as list.json.minisig, carries the other
             // file's name and must be refused.
             fs::copy_file(www / "list.json", folder_ / "other.json");
             sign(folder_ / "other.json");
             fs::copy_file(folder_ / "other.json.minisig", www / "list.json.minisig",
                           fs::copy_options::overwrite_existing);
         },
         base_ + "list.json: error: signature refused: signed for other.json, not for list.json"},
        {[&] { sign(www / "list.json", "--comment 'file:list.json'"); },
         base_ + "list.json: error: signature refused: the signature's trusted comment names no "
                 "release"},
    };
    for (const auto& c : cases) {
        // Each case starts from a freshly published, fully signed catalogue, so an earlier case's
        // change does not carry over.
        Publish(kDigestOfA);
        for (const fs::path& document :
             {www / "mod.json", www / "list.json", www / "win" / "mod_tarn_version.txt"})
            sign(document);
        c.change();
        const auto run = Check("--url " + mod + " --pub " + key + ".pub");
        EXPECT_EQ(run.status, c.finding.empty() ? 0 : 1) << c.finding << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.finding)) << c.finding << "\n" << run.err;
        // Exactly one "error" may appear in stderr: the first and last positions must be equal,
        // and for the baseline both are npos.
        EXPECT_EQ(run.err.find("error"), run.err.rfind("error")) << "one error\n" << run.err;
    }
}

// A release manifest published under winURL: every file it names must be there with its size
// and its blocks, since a launcher that takes the manifest fetches them instead of the packages.
class CatalogueManifest : public CataloguePublished {
  protected:
    // The client has four files: Game.exe, big.dat of 40 blocks, an empty empty.txt, and map.wzl
    // of 20000 bytes, which is four full blocks and a last block of 3616.
    void SetUp() override {
        CataloguePublished::SetUp();
        client_ = folder_ / "client";
        fs::create_directories(client_ / "data");
        WriteFile(client_ / "Game.exe", "game");
        WriteFile(client_ / "data" / "big.dat", Bytes(40 * kBlock));
        WriteFile(client_ / "data" / "empty.txt", "");
        WriteFile(client_ / "data" / "map.wzl", Bytes(20000));
        Release();
    }

    // The block size passed to release make, and the basis of every block number below.
    static constexpr std::int64_t kBlock = 4096;

    // Every block different from the others.
    static std::string Bytes(std::int64_t size) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        for (std::int64_t i = 0; i < size; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>('a' + (i + i / kBlock) % 26);
        return bytes;
    }
    // Publishes the client again; published copies that differ from it are replaced.
    void Release(const std::string& options = "") {
        // Writes the release into www/win at version 1 with blocks of kBlock; options add flags
        // such as --mirror or --key.
        const auto made = RunLauncherctlIn(
            folder_, "release make " + client_.string() + " " + (folder_ / "www" / "win").string() +
                         " --version 1 --block-size " + std::to_string(kBlock) + options);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    fs::path Published(const std::string& path) const {
        // Released files are published under win/mod_tarn_files, keeping their client paths.
        return folder_ / "www" / "win" / "mod_tarn_files" / path;
    }
    std::string Address(const std::string& path) const {
        return base_ + "win/mod_tarn_files/" + path;
    }
    // One byte changed, the size kept.
    void Damage(const std::string& path, std::int64_t at) {
        std::string bytes = launcherctl_test::ReadFile(Published(path));
        // Flipping the lowest bit changes the byte but not the file size, so only a block digest
        // can catch it.
        bytes[static_cast<std::size_t>(at)] ^= 1;
        WriteFile(Published(path), bytes);
    }

    fs::path client_;
};

TEST_F(CatalogueManifest, ChecksEveryFileItNamesOrSaysNoneIsPublished) {
    const std::string manifest = base_ + "win/mod_tarn_manifest.json";
    // With the manifest removed, the check says so on stdout and reports nothing about it on
    // stderr.
    fs::remove(folder_ / "www" / "win" / "mod_tarn_manifest.json");
    const auto none = Check("--url " + base_ + "mod.json");
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_TRUE(Has(none.out, "no release manifest at " + manifest + ": launchers use the packages"))
        << none.out;
    EXPECT_FALSE(Has(none.err, "mod_tarn_manifest")) << none.err;

    // Release publishes the manifest again.
    Release();
    // --deep checks all 46 blocks: 1 for Game.exe, 40 for big.dat, none for the empty file and 5
    // for map.wzl. Without it only a sample is checked.
    const struct {
        std::string options;
        std::string summary;
    } cases[] = {
        {"", ": 4 present with their size, 8 blocks checked (a sample)"},
        {" --deep", ": 4 present with their size, 46 blocks checked (all)"},
    };
    for (const auto& c : cases) {
        const auto run = Check("--url " + base_ + "mod.json" + c.options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Has(run.out, "checked the 4 files of " + manifest + c.summary)) << run.out;
        // A sound release draws no finding about the manifest or its files.
        for (const char* published : {"mod_tarn_manifest", "mod_tarn_files"})
            EXPECT_FALSE(Has(run.err, published)) << run.err;
    }
}

// Each case spoils one thing of a good publication and must see the one error that names it.
TEST_F(CatalogueManifest, EachFileALauncherWouldRefuseIsAnError) {
    const std::string map = Address("data/map.wzl");
    // The last block of map.wzl is block 4, bytes 16384-19999, so damage to its final byte shows
    // without --deep. 6*4096+10 is 24586, which falls in block 6 of big.dat, bytes 24576-28671.
    const struct {
        std::function<void()> change;
        std::string options;
        std::string finding;
    } cases[] = {
        {[&] { fs::remove(Published("data/map.wzl")); }, "",
         map + ": error: cannot be fetched: HTTP status 404"},
        {[&] { WriteFile(Published("data/map.wzl"), Bytes(20001)); }, "",
         map + ": error: has 20001 bytes, not the manifest's 20000: launchers refuse it"},
        // The sample always takes the last block; the middle of big.dat only --deep reaches.
        {[&] { Damage("data/map.wzl", 19999); }, "",
         map + ": error: block 4 (bytes 16384-19999) has sha256 "},
        {[&] { Damage("data/big.dat", 6 * kBlock + 10); }, " --deep",
         Address("data/big.dat") + ": error: block 6 (bytes 24576-28671) has sha256 "},
        {[&] { WriteFile(folder_ / "www" / "win" / "mod_tarn_manifest.json", "{}"); }, "",
         base_ + "win/mod_tarn_manifest.json: error: cannot be read: the manifest lacks"},
    };
    for (const auto& c : cases) {
        // Release first puts back whatever the previous case spoiled.
        Release();
        c.change();
        const auto run = Check("--url " + base_ + "mod.json" + c.options);
        EXPECT_EQ(run.status, 1) << c.finding << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.finding)) << c.finding << "\n" << run.err;
        EXPECT_EQ(run.err.find("error"), run.err.rfind("error")) << "one error\n" << run.err;
    }
}

// Each mirror the mod information lists is checked as winURL is: a file one of them serves
// wrong is an error that names that mirror's address.
TEST_F(CatalogueManifest, EveryMirrorIsCheckedAsWinUrlIs) {
    const fs::path www = folder_ / "www";
    // The mirror starts as a full copy of win, so only the later damage sets it apart.
    fs::copy(www / "win", www / "mirror", fs::copy_options::recursive);
    std::string mod = launcherctl_test::ReadFile(www / "mod.json");
    const std::string at = R"("modData":[{)";
    // A winMirrors entry for the copy is inserted at the start of modData[0].
    mod.insert(mod.find(at) + at.size(),
               R"("winMirrors":[{"url":")" + base_ + R"(mirror/","priority":1}],)");
    WriteFile(www / "mod.json", mod);
    const auto good = Check("--url " + base_ + "mod.json");
    EXPECT_EQ(good.status, 0) << good.err;
    for (const char* base : {"win/", "mirror/"}) {
        EXPECT_TRUE(Has(good.out, "checked the 4 files of " + base_ + base +
                                      "mod_tarn_manifest.json: 4 present with their size"))
            << base << "\n" << good.out;
    }

    // On the mirror, map.wzl gets a wrong size and mod_tarn.zip goes missing; win stays sound, so
    // no finding may name it.
    WriteFile(www / "mirror" / "mod_tarn_files" / "data" / "map.wzl", Bytes(20001));
    fs::remove(www / "mirror" / "mod_tarn.zip");
    const auto bad = Check("--url " + base_ + "mod.json");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(Has(bad.err, base_ + "mirror/mod_tarn_files/data/map.wzl: error: has 20001 bytes"))
        << bad.err;
    EXPECT_TRUE(Has(bad.err, base_ + "mirror/mod_tarn.zip?v=1: error:")) << bad.err;
    EXPECT_FALSE(Has(bad.err, base_ + "win/mod_tarn_files/")) << bad.err;  // winURL is sound
}

// A mirror the manifest lists serves its files only: they are checked there too, and a fault
// names that mirror's address.
TEST_F(CatalogueManifest, TheManifestsMirrorsAreCheckedForItsFiles) {
    const fs::path www = folder_ / "www";
    // --mirror makes the manifest name base_ files/ as a mirror for its files; the copy under
    // www/files serves them.
    Release(" --mirror " + base_ + "files/");
    fs::create_directories(www / "files");
    fs::copy(www / "win" / "mod_tarn_files", www / "files" / "mod_tarn_files",
             fs::copy_options::recursive);
    const auto good = Check("--url " + base_ + "mod.json");
    EXPECT_EQ(good.status, 0) << good.err;
    const std::string summary = "checked the 4 files of " + base_ +
                                "win/mod_tarn_manifest.json on its mirror " + base_ +
                                "files/: 4 present with their size";
    EXPECT_TRUE(Has(good.out, summary)) << good.out;

    // Removing one file only on the mirror must give exactly one error, at the mirror's address.
    fs::remove(www / "files" / "mod_tarn_files" / "data" / "map.wzl");
    const auto bad = Check("--url " + base_ + "mod.json");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(Has(bad.err, base_ + "files/mod_tarn_files/data/map.wzl: error: cannot be fetched"))
        << bad.err;
    EXPECT_EQ(bad.err.find("error"), bad.err.rfind("error")) << "one error\n" << bad.err;
}

TEST_F(CatalogueManifest, WithAKeyTheManifestNeedsItsSignature) {
    const fs::path www = folder_ / "www";
    const std::string key = (folder_ / "release").string();
    ASSERT_EQ(RunLauncherctlIn(folder_, "key generate --unencrypted -o " + key).status, 0);
    // The catalogue documents are signed first, so the only signature left in question is the
    // manifest's.
    ASSERT_EQ(RunLauncherctlIn(folder_, "catalogue sign " + (www / "mod.json").string() + " " +
                                            (www / "list.json").string() + " " +
                                            (www / "win" / "mod_tarn_version.txt").string() +
                                            " --key " + key + ".key")
                  .status,
              0);
    // Given --key, release make also signs the manifest, publishing mod_tarn_manifest.json.minisig
    // beside it.
    Release(" --key " + key + ".key");
    const std::string check = "--url " + base_ + "mod.json --pub " + key + ".pub";
    const auto signed_run = Check(check);
    EXPECT_EQ(signed_run.status, 0) << signed_run.err;
    EXPECT_TRUE(Has(signed_run.out, "verified " + base_ + "win/mod_tarn_manifest.json.minisig"))
        << signed_run.out;

    // Under --pub, a manifest without its signature is an error, not a warning.
    fs::remove(www / "win" / "mod_tarn_manifest.json.minisig");
    const auto unsigned_run = Check(check);
    EXPECT_EQ(unsigned_run.status, 1);
    EXPECT_TRUE(Has(unsigned_run.err,
                    base_ + "win/mod_tarn_manifest.json: error: has no signature"))
        << unsigned_run.err;
}

}  // namespace
