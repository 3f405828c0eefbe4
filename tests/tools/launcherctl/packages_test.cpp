/*
 * Runs `launcherctl packages publish` on folders holding mod_tarn packages and checks what it
 * writes against the launcher's own code. The version document must give an upgrade plan whose
 * digest and size match the full package, and it must pass the keyed-version checks. With
 * --manifest, the manifest and the version document must both verify under a ReleasePolicy holding
 * the freshly generated public key. The other tests cover refusals with status 1, command-line
 * errors with status 2, the --strict, --empty-patch and --patch-only switches, the ban on lowering
 * the version, and that a failed run leaves the folder as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/trust/release_policy.hpp"
#include "core/update/file_digest.hpp"
#include "core/update/manifest.hpp"
#include "core/update/release_checks.hpp"
#include "core/update/upgrade_plan.hpp"
#include "support/make_archive.hpp"
#include "support/scratch_folder.hpp"
#include "run_launcherctl.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::Has;
using launcherctl_test::RunLauncherctl;
using launcherctl_test::ShellQuote;

TEST(PackagesPublish, WritesTheDigestsTheLauncherChecks) {
    // The process ID in the name keeps parallel test processes apart, and the folder is cleared
    // first in case an earlier run left it.
    const fs::path folder = fs::path(testing::TempDir()) / ("publish_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(launcher::testing::MakeArchive("zip", folder / "mod_tarn.zip", {"a.txt=abc"}));

    const auto result =
        RunLauncherctl("packages publish " + ShellQuote(folder.string()) + " --version 1.2.9");
    ASSERT_EQ(result.status, 0);
    std::ifstream written(folder / "mod_tarn_version.txt");
    const std::string document{std::istreambuf_iterator<char>(written), {}};
    // Standard output carries the written document byte for byte.
    EXPECT_EQ(document, result.out);

    launcher::update::UpgradeFacts facts;
    facts.remote_document = document;
    const auto plan = launcher::update::PlanUpgrade(facts);  // no Game.exe: the full package
    // Two jobs, the full package and the patch, in that order.
    ASSERT_EQ(plan.jobs.size(), 2u);
    ASSERT_TRUE(plan.jobs[0].digest);
    using launcher::update::DigestKind;
    using launcher::update::FileDigestHex;
    // No --digest was given, so the full package's digest must be its SHA-256.
    EXPECT_EQ(plan.jobs[0].digest->hex, FileDigestHex(folder / "mod_tarn.zip", DigestKind::kSha256));
    EXPECT_EQ(plan.jobs[0].size, static_cast<std::int64_t>(fs::file_size(folder / "mod_tarn.zip")));
    EXPECT_EQ(launcher::update::KeyedVersionDocumentRefusals(document), std::vector<std::string>());
    EXPECT_FALSE(plan.jobs[1].digest);  // no patch package in the folder

    // --digest md5 switches the document to MD5, so the package's MD5 hex appears in the output.
    EXPECT_NE(RunLauncherctl("packages publish " + ShellQuote(folder.string()) +
                             " --version 1.2.10 --digest md5")
                  .out.find(*FileDigestHex(folder / "mod_tarn.zip", DigestKind::kMd5)),
              std::string::npos);
    // Publishing without --version, or from a folder that does not exist, stops with status 2.
    EXPECT_EQ(RunLauncherctl("packages publish " + ShellQuote(folder.string())).status, 2);
    EXPECT_EQ(RunLauncherctl("packages publish /nonexistent --version 1").status, 2);
    fs::remove_all(folder);
}

TEST(PackagesPublish, RefusesWhatTheLauncherCannotUse) {
    const fs::path folder = fs::path(testing::TempDir()) / ("refuse_" + std::to_string(getpid()));
    const std::string full = (folder / "mod_tarn.zip").string();
    // A row with no entries writes `text` itself as mod_tarn.zip. Malformed versions give status 2
    // and a non-zip package gives 1. Entries using .. or an absolute path give 1, as do links
    // reaching above the archive root. The linked entries that resolve inside it (in to sub,
    // sub/up back to in) publish.
    const struct {
        std::vector<std::string> entries;  // empty: `text` is the package
        const char* text;
        const char* version;
        int status;
    } cases[] = {
        {{"ok.txt=1"}, "", "1.2.9", 0},
        {{"ok.txt=1"}, "", "1.2a", 2},
        {{"ok.txt=1"}, "", "1..2", 2},
        {{}, "name,value\n", "1", 1},
        {{"../up.txt=1"}, "", "1", 1},
        {{"/etc/x=1"}, "", "1", 1},
        {{"sub/a=1", "in->sub", "sub/up->../in"}, "", "1", 0},
        {{"ok.txt=1", "out->../../etc"}, "", "1", 1},
        {{"sub/out->../../../etc"}, "", "1", 1},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (c.entries.empty())
            launcherctl_test::WriteFile(full, c.text);
        else
            ASSERT_TRUE(launcher::testing::MakeArchive("zip", full, c.entries));
        const auto run = launcherctl_test::RunLauncherctlIn(
            folder, "packages publish " + ShellQuote(folder.string()) + " --version " + c.version);
        EXPECT_EQ(run.status, c.status) << c.version << " " << run.err;
        // The version document must exist exactly when the run succeeded.
        EXPECT_EQ(fs::exists(folder / "mod_tarn_version.txt"), c.status == 0) << run.err;
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
    // An empty folder has nothing to publish and is refused with status 1.
    EXPECT_EQ(RunLauncherctl("packages publish " + ShellQuote(folder.string()) + " --version 1")
                  .status,
              1);  // nothing to publish
    fs::remove_all(folder);
}

TEST(PackagesPublish, WarnsWithoutAPatchAndPublishesAnEmptyOne) {
    const fs::path folder = fs::path(testing::TempDir()) / ("patch_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(launcher::testing::MakeArchive("zip", folder / "mod_tarn.zip", {"a=1"}));
    const std::string publish = "packages publish " + ShellQuote(folder.string()) + " --version 1";
    const auto warned = launcherctl_test::RunLauncherctlIn(folder, publish);
    EXPECT_EQ(warned.status, 0);
    EXPECT_TRUE(launcherctl_test::Has(warned.err, "mod_tarn_patch.zip: warning")) << warned.err;
    EXPECT_TRUE(launcherctl_test::Has(warned.err, "--empty-patch")) << warned.err;
    // Removed so the existence check below reflects only the strict run.
    fs::remove(folder / "mod_tarn_version.txt");
    EXPECT_EQ(RunLauncherctl(publish + " --strict").status, 1);
    EXPECT_FALSE(fs::exists(folder / "mod_tarn_version.txt"));

    // --empty-patch satisfies --strict, and the document on standard output then names
    // mod_tarn_patch.zip.
    const auto fixed = launcherctl_test::RunLauncherctlIn(folder, publish + " --empty-patch --strict");
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_TRUE(launcherctl_test::Has(fixed.out, "mod_tarn_patch.zip"));
    fs::remove_all(folder);
}

TEST(PackagesPublish, NeedsTheFullPackageAndNeverGoesBackAVersion) {
    const fs::path folder = fs::path(testing::TempDir()) / ("order_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(launcher::testing::MakeArchive("zip", folder / "mod_tarn_patch.zip", {"a=1"}));
    const std::string publish = "packages publish " + ShellQuote(folder.string()) + " --version ";
    // With only a patch package, publish refuses and points to --patch-only.
    const auto no_full = launcherctl_test::RunLauncherctlIn(folder, publish + "1.10");
    EXPECT_EQ(no_full.status, 1);
    EXPECT_TRUE(launcherctl_test::Has(no_full.err, "holds no mod_tarn.zip")) << no_full.err;
    EXPECT_TRUE(launcherctl_test::Has(no_full.err, "--patch-only")) << no_full.err;
    EXPECT_FALSE(fs::exists(folder / "mod_tarn_version.txt"));

    EXPECT_EQ(RunLauncherctl(publish + "1.10 --patch-only").status, 0);
    // Versions compare by number, part by part: 1.10 is higher than 1.9, though text order would
    // put it lower.
    const auto lower = launcherctl_test::RunLauncherctlIn(folder, publish + "1.9 --patch-only");
    EXPECT_EQ(lower.status, 1);
    EXPECT_TRUE(launcherctl_test::Has(lower.err, "already publishes version 1.10, higher than 1.9"))
        << lower.err;
    EXPECT_EQ(RunLauncherctl(publish + "1.10 --patch-only").status, 0);  // the same again is fine
    EXPECT_EQ(RunLauncherctl(publish + "1.11 --patch-only").status, 0);
    fs::remove_all(folder);
}

// Whatever step fails, the folder is left as it was: no empty patch, the old document in place.
TEST(PackagesPublish, AFailedPublishLeavesNothingBehind) {
    const fs::path folder = fs::path(testing::TempDir()) / ("failed_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string key = (folder / "release").string();
    ASSERT_EQ(RunLauncherctl("key generate --unencrypted -o " + ShellQuote(key)).status, 0);
    const fs::path www = folder / "www";
    fs::create_directories(www);
    const std::string publish = "packages publish " + ShellQuote(www.string()) + " --empty-patch";

    // An unsafe full package fails the run before any empty patch is created, even though
    // --empty-patch was given.
    ASSERT_TRUE(launcher::testing::MakeArchive("zip", www / "mod_tarn.zip", {"out->../../etc"}));
    EXPECT_EQ(RunLauncherctl(publish + " --version 1").status, 1);  // an unsafe package
    EXPECT_FALSE(fs::exists(www / "mod_tarn_patch.zip"));

    ASSERT_TRUE(launcher::testing::MakeArchive("zip", www / "mod_tarn.zip", {"a=1"}));
    launcherctl_test::WriteFile(www / "mod_tarn_version.txt", R"({"version":"1"})");
    // A directory at the signature's path makes signing fail. The earlier document must survive
    // unchanged, and no empty patch may appear.
    fs::create_directories(www / "mod_tarn_version.txt.minisig");  // signing cannot write it
    const auto failed = launcherctl_test::RunLauncherctlIn(
        folder, publish + " --version 2 --key " + ShellQuote(key + ".key"));
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_FALSE(fs::exists(www / "mod_tarn_patch.zip"));
    std::ifstream document(www / "mod_tarn_version.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(document), {}), R"({"version":"1"})");
    fs::remove_all(folder);
}

// One publication serves old launchers (packages) and new ones (the manifest, with its mirrors):
// one version, one key, and standard output still the version document alone.
TEST(PackagesPublish, WithAManifestWritesBothSignedWithOneKey) {
    const launcher::testing::ScratchFolder folder("publish_manifest");
    const fs::path www = folder / "www";
    const fs::path client = folder / "client";
    fs::create_directories(www);
    fs::create_directories(client / "data");
    launcherctl_test::WriteFile(client / "Game.exe", "game");
    // A client file of 5000 bytes, so the copy under mod_tarn_files can be checked for size and
    // content.
    launcherctl_test::WriteFile(client / "data" / "map.wzl", std::string(5000, 'm'));
    ASSERT_TRUE(launcher::testing::MakeArchive("zip", www / "mod_tarn.zip", {"a.txt=abc"}));
    const std::string key = (folder / "release").string();
    ASSERT_EQ(RunLauncherctl("key generate --unencrypted -o " + ShellQuote(key)).status, 0);

    // One run writes the version document and the manifest, signs both with the same key, and
    // still prints only the version document.
    const auto run = launcherctl_test::RunLauncherctlIn(
        folder.path(), "packages publish " + ShellQuote(www.string()) +
                           " --version 1.3 --empty-patch --manifest " +
                           ShellQuote(client.string()) + " --mirror http://m/win/=1 --key " +
                           ShellQuote(key + ".key"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, launcherctl_test::ReadFile(www / "mod_tarn_version.txt"));
    const std::string text = launcherctl_test::ReadFile(www / "mod_tarn_manifest.json");
    const launcher::update::Manifest manifest = launcher::update::ReadManifest(text);
    EXPECT_EQ(manifest.version, "1.3");
    // Two files: Game.exe and data/map.wzl from the client folder.
    EXPECT_EQ(manifest.files.size(), 2u);
    // The "=1" after the mirror URL becomes the entry's number.
    EXPECT_EQ(manifest.mirrors,
              (std::vector<launcher::catalogue::MirrorEntry>{{"http://m/win/", 1}}));
    EXPECT_EQ(launcherctl_test::ReadFile(www / "mod_tarn_files" / "data" / "map.wzl"),
              std::string(5000, 'm'));

    const launcher::trust::ReleasePolicy policy(
        {launcher::trust::ParsePublicKey(launcherctl_test::ReadFile(key + ".pub"))}, nullptr);
    // Verifies a document's bytes against the .minisig beside it in www, passing the file name as
    // the role.
    const auto check = [&](const std::string& document, const char* role) {
        return policy.CheckDocument(
            launcher::ByteView(reinterpret_cast<const std::uint8_t*>(document.data()),
                               document.size()),
            launcherctl_test::ReadFile(www / (std::string(role) + ".minisig")), role);
    };
    const auto manifest_check = check(text, "mod_tarn_manifest.json");
    EXPECT_TRUE(manifest_check.Accepted()) << manifest_check.cause;
    // The release named in the manifest's signed claims must match the manifest's own release.
    EXPECT_EQ(manifest_check.claims.release, manifest.release);
    const auto document_check = check(run.out, "mod_tarn_version.txt");
    EXPECT_TRUE(document_check.Accepted()) << document_check.cause;

    // Using the publication folder as the client is a command-line error, status 2.
    EXPECT_EQ(launcherctl_test::RunLauncherctlIn(
                  folder.path(), "packages publish " + ShellQuote(www.string()) +
                                     " --version 1.4 --manifest " + ShellQuote(www.string()))
                  .status,
              2)
        << "a client that holds the publication would publish itself";
    // --mirror without --manifest is also status 2.
    EXPECT_EQ(launcherctl_test::RunLauncherctlIn(folder.path(),
                                                 "packages publish " + ShellQuote(www.string()) +
                                                     " --version 1.4 --mirror http://m/win/")
                  .status,
              2)
        << "only a manifest lists mirrors";
    // Neither refused run may replace the 1.3 document.
    EXPECT_TRUE(Has(launcherctl_test::ReadFile(www / "mod_tarn_version.txt"), "1.3"));
}

}  // namespace
