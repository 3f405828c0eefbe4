// release make: what the operator uploads for launchers that fetch only what changed.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/trust/release_policy.hpp"
#include "core/update/manifest.hpp"
#include "run_launcherctl.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::Has;
using launcherctl_test::ReadFile;
using launcherctl_test::ShellQuote;
using launcherctl_test::WriteFile;

// Each test gets three client files: Game.exe with 4 bytes, data/map.wzl with 5000 bytes and
// data/old.txt with 3 bytes. Together they make the 3 files and 5007 bytes that the first release
// summary reports.
class ReleaseMake : public testing::Test {
  protected:
    ReleaseMake() {
        fs::create_directories(client_ / "data");
        WriteFile(client_ / "Game.exe", "game");
        WriteFile(client_ / "data/map.wzl", std::string(5000, 'm'));
        WriteFile(client_ / "data/old.txt", "old");
    }
    // Every run uses 4096-byte blocks, so the 5000-byte map splits into two blocks of 4096 and 904
    // bytes. The tool runs from the scratch folder, so its stdin, stdout and stderr files land
    // there and not in client_ or out_.
    launcherctl_test::ToolRun Make(const std::string& options) const {
        return launcherctl_test::RunLauncherctlIn(
            folder_.path(), "release make " + ShellQuote(client_) + " " + ShellQuote(out_) +
                                " --block-size 4096 " + options);
    }
    // The manifest is returned as raw text, so tests can compare two releases byte for byte.
    std::string Manifest() const { return ReadFile(out_ / "mod_tarn_manifest.json"); }

    // folder_ must stay declared before client_ and out_, because members are initialised in
    // declaration order and both paths are built from it.
    launcher::testing::ScratchFolder folder_{"release_make"};
    fs::path client_ = folder_ / "client";
    fs::path out_ = folder_ / "out";
};

TEST_F(ReleaseMake, SameInputsSameBytesAndASecondRunReadsOnlyWhatChanged) {
    // The first run publishes everything, and later runs are measured against this output.
    ASSERT_EQ(Make("--version 1.0").status, 0);
    const std::string first = Manifest();
    // The inputs are unchanged, so the release number stays 1, no file is re-read, and the
    // manifest bytes match the first run exactly.
    const auto again = Make("--version 1.0");
    EXPECT_TRUE(Has(again.out, "release 1, 3 files, 5007 bytes; 0 read, 0 removed")) << again.out;
    EXPECT_EQ(Manifest(), first);

    // The map keeps its size but changes content, and old.txt goes away. The expected summary is
    // release 2, two files of 4 + 5000 = 5004 bytes, one file read and one removed.
    WriteFile(client_ / "data/map.wzl", std::string(5000, 'n'));
    fs::remove(client_ / "data/old.txt");
    const auto changed = Make("--version 1.1");
    EXPECT_TRUE(Has(changed.out, "release 2, 2 files, 5004 bytes; 1 read, 1 removed"))
        << changed.out;
    // The removed file must disappear from the published tree, and the changed file must be
    // replaced with its new content.
    EXPECT_FALSE(fs::exists(out_ / "mod_tarn_files/data/old.txt"));
    EXPECT_EQ(ReadFile(out_ / "mod_tarn_files/data/map.wzl"), std::string(5000, 'n'));
    const launcher::update::Manifest manifest = launcher::update::ReadManifest(Manifest());
    EXPECT_EQ(manifest.version, "1.1");
    // With old.txt gone, index 1 is expected to hold data/map.wzl. 5000 bytes at 4096 per block
    // gives 2 blocks.
    EXPECT_EQ(manifest.files.at(1).blocks.size(), 2u);

    // The output folder here sits inside the client folder, so the run must fail with a nonzero
    // status.
    EXPECT_NE(launcherctl_test::RunLauncherctlIn(folder_.path(),
                                                 "release make " + ShellQuote(client_) + " " +
                                                     ShellQuote(client_ / "out") + " --version 1")
                  .status,
              0)
        << "a publication inside the client would publish itself";
}

TEST_F(ReleaseMake, MirrorsGoIntoTheManifestAsGivenAndBadOnesAreRefused) {
    using Entries = std::vector<launcher::catalogue::MirrorEntry>;
    // This baseline manifest has no mirrors; refused runs are later compared against the same
    // bytes.
    ASSERT_EQ(Make("--version 1.0").status, 0);
    const std::string without = Manifest();
    const auto made = Make(
        "--version 1.0 --mirror https://b.example/win/=2 --mirror "
        "http://a.example/w=x/ --mirror http://c.example/win/=-1");
    ASSERT_EQ(made.status, 0) << made.err;
    // Only mirrors were added, yet the release moves to 2, because the manifest content changed
    // even though no file did.
    EXPECT_TRUE(Has(made.out, "release 2, 3 files, 5007 bytes; 0 read, 0 removed; 3 mirrors"))
        << made.out;
    EXPECT_EQ(launcher::update::ReadManifest(Manifest()).mirrors,
              (Entries{{"https://b.example/win/", 2},
                       {"http://a.example/w=x/", 0},
                       {"http://c.example/win/", -1}}));
    // Forcing release 1 with no mirrors reproduces the baseline bytes exactly, so mirrors from the
    // earlier run are not carried over.
    ASSERT_EQ(Make("--version 1.0 --release 1").status, 0);
    EXPECT_EQ(Manifest(), without);

    // Seventeen --mirror options, each valid on its own, must be refused as a group.
    std::string seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen += " --mirror http://m" + std::to_string(i) + "/";
    // The refused mirrors are an ftp scheme, a URL without a trailing slash, a URL containing a
    // space, --mirror with no value, and the seventeen. Each must exit 2 and name --mirror.
    for (const std::string& refused :
         {std::string(" --mirror ftp://m/win/"), std::string(" --mirror http://m/win"),
          std::string(" --mirror 'http://m /win/'"), std::string(" --mirror"), seventeen}) {
        const auto run = Make("--version 1.0" + refused);
        EXPECT_EQ(run.status, 2) << refused;
        EXPECT_TRUE(Has(run.err, "--mirror")) << refused << "\n" << run.err;
    }
    // Refused runs must leave the published manifest untouched.
    EXPECT_EQ(Manifest(), without);
}

TEST_F(ReleaseMake, ASignedManifestIsWhatAKeyedLauncherAccepts) {
    // This writes the unencrypted key pair op.key and op.pub into the scratch folder.
    ASSERT_EQ(launcherctl_test::RunLauncherctlIn(
                  folder_.path(), "key generate --unencrypted -o " + ShellQuote(folder_ / "op"))
                  .status,
              0);
    const auto made = Make("--version 1.0 --release 9 --key " + ShellQuote(folder_ / "op.key"));
    ASSERT_EQ(made.status, 0) << made.err;
    // A signed release adds its expiry to the summary line.
    EXPECT_TRUE(Has(made.out, "release 9, expires")) << made.out;
    // The policy trusts only the freshly generated public key.
    const launcher::trust::ReleasePolicy policy(
        {launcher::trust::ParsePublicKey(ReadFile(folder_ / "op.pub"))}, nullptr);
    const std::string manifest = Manifest();
    // The manifest bytes, the text of its .minisig file and the file name are checked together, as
    // a launcher would check them.
    const auto check = policy.CheckDocument(
        launcher::ByteView(reinterpret_cast<const std::uint8_t*>(manifest.data()),
                           manifest.size()),
        ReadFile(out_ / "mod_tarn_manifest.json.minisig"), "mod_tarn_manifest.json");
    EXPECT_TRUE(check.Accepted()) << check.cause;
    // The release number given with --release comes back out of the signed claims.
    EXPECT_EQ(check.claims.release, 9u);
}

}  // namespace
