// key generate, sign and verify against Debian's minisign, both ways and in both signature
// forms, with plain and password-protected secret keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "core/trust/minisign.hpp"
#include "core/trust/signed_claims.hpp"
#include "run_launcherctl.hpp"
#include "support/scratch_folder.hpp"

namespace {

using launcherctl_test::Has;
using launcherctl_test::RunCommand;
using launcherctl_test::ShellQuote;

class Signing : public testing::Test {
  protected:
    // Each test starts from a fresh release.json of 8 bytes.
    void SetUp() override { launcherctl_test::WriteFile(Path("release.json"), "{\"v\":1}\n"); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    launcherctl_test::ToolRun Launcherctl(const std::string& arguments) const {
        return launcherctl_test::RunLauncherctlIn(folder_.path(), arguments);
    }
    // The input goes to minisign on standard input, which is how the password-protected cases pass
    // their password. Output is discarded and only the exit status is returned.
    int Minisign(const std::string& arguments, const std::string& input = "") const {
        launcherctl_test::WriteFile(Path("minisign_in"), input);
        return RunCommand("minisign " + arguments + " <" + ShellQuote(Path("minisign_in")) +
                          " >/dev/null 2>&1")
            .status;
    }

    // The claims of FILE.minisig as a launcher reads them, once the signature verifies.
    launcher::trust::SignedClaims ClaimsOf(const std::string& file, const std::string& pub) const {
        // The signature is checked against this single public key. A failed check is reported, but
        // its comment is still parsed, so later expectations also fail with detail.
        const auto key = launcher::trust::ParsePublicKey(launcherctl_test::ReadFile(Path(pub)));
        const auto verification = launcher::trust::VerifySignature(
            launcher::ToBytes(launcherctl_test::ReadFile(Path(file))),
            launcherctl_test::ReadFile(Path(file + ".minisig")), {&key, 1});
        EXPECT_EQ(verification.verdict, launcher::trust::Verdict::kValid) << file;
        return launcher::trust::ParseTrustedComment(verification.trusted_comment);
    }

    launcher::testing::ScratchFolder folder_{"signing"};
};

// Whole seconds since the epoch, the same scale as the release and expiry claims.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(Signing, OurSignaturesVerifyWithMinisignInBothForms) {
    const auto generated = Launcherctl("key generate --unencrypted -o " + Path("op"));
    ASSERT_EQ(generated.status, 0) << generated.err;
    // An unencrypted key is allowed but announced on standard error.
    EXPECT_TRUE(Has(generated.err, "not encrypted"));
    struct stat info {};
    ASSERT_EQ(::stat(Path("op.key").c_str(), &info), 0);
    // The secret key file must be readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The default form and the --legacy form are both signed. minisign -V accepts each, and -H
    // accepts only the pre-hashed one, which fails the legacy signature with status 1.
    for (const char* form : {"", " --legacy"}) {
        ASSERT_EQ(Launcherctl("sign " + Path("release.json") + " --key " + Path("op.key") + form)
                      .status,
                  0);
        EXPECT_EQ(Minisign("-V -p " + Path("op.pub") + " -m " + Path("release.json")), 0) << form;
        EXPECT_EQ(Minisign("-V -H -p " + Path("op.pub") + " -m " + Path("release.json")),
                  *form ? 1 : 0)
            << "minisign -H accepts only the pre-hashed form";
    }
    // Running generate again on the same name must fail and leave the existing key in place.
    EXPECT_NE(Launcherctl("key generate --unencrypted -o " + Path("op")).status, 0)
        << "an existing key is never overwritten";
}

TEST_F(Signing, MinisignSignaturesVerifyHereAndForgeriesDoNot) {
    // -W makes minisign write a key without a password, so no input is needed.
    ASSERT_EQ(Minisign("-G -W -p " + Path("m.pub") + " -s " + Path("m.key")), 0);
    // minisign's own trusted comment names no release or expiry; one given with -t does.
    const std::string claims =
        " -t \"$(printf 'file:release.json\\trelease:42\\texpires:2099-01-31T00:00:00Z')\"";
    const struct {
        const char* form;
        std::string comment;
        std::vector<std::string> shown;
    } cases[] = {
        {"", "", {"a launcher with release keys refuses this signature"}},
        {"-l ", claims, {"release: 42", "role: release.json", "expires: 2099-01-31T00:00:00Z ("}},
        {"", claims, {"release: 42", "role: release.json", "expires in "}},
    };
    // Without the claims, the signature is still valid, but verify says a keyed launcher refuses
    // it. With the claims, the legacy form shows the absolute expiry and the default form shows
    // the time left.
    for (const auto& c : cases) {
        ASSERT_EQ(Minisign("-S " + std::string(c.form) + "-s " + Path("m.key") + " -m " +
                           Path("release.json") + c.comment),
                  0);
        const auto verified =
            Launcherctl("verify " + Path("release.json") + " --pub " + Path("m.pub"));
        EXPECT_EQ(verified.status, 0) << verified.err;
        EXPECT_TRUE(Has(verified.out, "signature valid")) << verified.out;
        for (const std::string& shown : c.shown)
            EXPECT_TRUE(Has(verified.out, shown)) << shown << "\n" << verified.out;
    }
    // Changing one byte after signing must fail verification with status 1 and "does not match".
    launcherctl_test::WriteFile(Path("release.json"), "{\"v\":2}\n");
    const auto forged = Launcherctl("verify " + Path("release.json") + " --pub " + Path("m.pub"));
    EXPECT_EQ(forged.status, 1);
    EXPECT_TRUE(Has(forged.err, "does not match")) << forged.err;
}

TEST_F(Signing, PasswordProtectedKeysAreReadByBothTools) {
    // A cheap scrypt cost keeps the test fast; both tools read the cost from the key file.
    const auto key = launcher::trust::GenerateSecretKey();
    launcherctl_test::WriteFile(Path("p.key"),
                                launcher::trust::SecretKeyFileText(key, "pw", {32768, 1 << 20}));
    launcherctl_test::WriteFile(Path("p.pub"), launcher::trust::PublicKeyFileText(key.Public()));
    launcherctl_test::WriteFile(Path("pw"), "pw\n");
    launcherctl_test::WriteFile(Path("wrong"), "pq\n");
    // A wrong password must fail before any signing.
    EXPECT_NE(Launcherctl("sign " + Path("release.json") + " --key " + Path("p.key") +
                          " --password-file " + Path("wrong"))
                  .status,
              0);
    ASSERT_EQ(Launcherctl("sign " + Path("release.json") + " --key " + Path("p.key") +
                          " --password-file " + Path("pw"))
                  .status,
              0);
    EXPECT_EQ(Minisign("-V -p " + Path("p.pub") + " -m " + Path("release.json")), 0);
    // minisign reads the password from standard input and writes to m.minisig, so the launcherctl
    // signature above stays untouched.
    ASSERT_EQ(Minisign("-S -s " + Path("p.key") + " -x " + Path("m.minisig") + " -m " +
                           Path("release.json"),
                       "pw\n"),
              0);
    // --signature points verify at that file instead of release.json.minisig.
    EXPECT_EQ(Launcherctl("verify " + Path("release.json") + " --pub " + Path("p.pub") +
                          " --signature " + Path("m.minisig"))
                  .status,
              0);
}

}  // namespace

namespace {

TEST_F(Signing, PublishedVersionDocumentAndCatalogueAreSignedForMinisign) {
    ASSERT_EQ(Launcherctl("key generate --unencrypted -o " + Path("op")).status, 0);
    const std::string packages = Path("packages");
    std::filesystem::create_directories(packages);
    // A 22-byte package file starting with PK, enough for publish to accept the folder.
    launcherctl_test::WriteFile(packages + "/mod_tarn.zip", std::string("PK\5\6", 4) + std::string(18, '\0'));
    // --expires 30 is a day count. The summary goes to standard error, and standard output carries
    // the version document itself.
    const auto published = Launcherctl("packages publish " + packages + " --version 2 --key " +
                                       Path("op.key") + " --release 12 --expires 30");
    ASSERT_EQ(published.status, 0) << published.err;
    EXPECT_TRUE(Has(published.err, "mod_tarn_version.txt: release 12, expires ")) << published.err;
    EXPECT_EQ(published.out, launcherctl_test::ReadFile(packages + "/mod_tarn_version.txt"));
    EXPECT_EQ(Minisign("-V -p " + Path("op.pub") + " -m " + packages + "/mod_tarn_version.txt"),
              0);
    // ClaimsOf takes paths relative to the scratch folder. The role names the bare file name,
    // without the packages/ folder.
    const auto claims = ClaimsOf("packages/mod_tarn_version.txt", "op.pub");
    EXPECT_EQ(claims.file, "mod_tarn_version.txt");
    EXPECT_EQ(claims.release, 12u);
    // An unsupported digest name is an argument error, status 2.
    EXPECT_EQ(Launcherctl("packages publish " + packages + " --version 2 --digest md5 --key " +
                          Path("op.key"))
                  .status,
              2);

    ASSERT_EQ(Launcherctl("catalogue sign " + Path("release.json") + " --key " + Path("op.key"))
                  .status,
              0);
    EXPECT_EQ(Minisign("-V -p " + Path("op.pub") + " -m " + Path("release.json")), 0);
    launcherctl_test::WriteFile(Path("error.html"), "<html>502</html>");
    // A file that catalogue sign rejects, here an HTML error page, must fail with status 1 and
    // leave no signature behind.
    EXPECT_EQ(Launcherctl("catalogue sign " + Path("error.html") + " --key " + Path("op.key"))
                  .status,
              1);
    EXPECT_FALSE(std::filesystem::exists(Path("error.html.minisig")));
}

}  // namespace

namespace {

// What each signing command writes in the trusted comment, read back as a launcher reads it.
TEST_F(Signing, SignaturesNameTheirFileReleaseAndExpiry) {
    ASSERT_EQ(Launcherctl("key generate --unencrypted -o " + Path("op")).status, 0);
    const std::int64_t day = 86400;
    // Taken before any signing, so a release defaulted from the signing time can only be this
    // value or later.
    const std::int64_t before = Now();
    const struct {
        std::string command;
        std::string options;
        std::optional<std::uint64_t> release;  // nothing: the time of signing
        std::string expires;                   // empty: the given number of days from now
        std::int64_t days;
    } cases[] = {
        {"sign", "", std::nullopt, "", 180},
        {"catalogue sign", "--release 7 --expires 2099-03-04", 7, "2099-03-04T23:59:59Z", 0},
        {"sign", "--release 0 --expires 2099-03-04T05:06:07Z --legacy", 0, "2099-03-04T05:06:07Z",
         0},
        {"catalogue sign", "--expires 10 --release 18446744073709551615", 18446744073709551615u,
         "", 10},
    };
    for (const auto& c : cases) {
        const auto run = Launcherctl(c.command + " " + Path("release.json") + " --key " +
                                     Path("op.key") + " " + c.options);
        ASSERT_EQ(run.status, 0) << c.options << run.err;
        const auto claims = ClaimsOf("release.json", "op.pub");
        EXPECT_EQ(claims.file, "release.json");
        ASSERT_TRUE(claims.release && claims.expires) << c.options;
        if (c.release)
            EXPECT_EQ(*claims.release, *c.release);
        else
            EXPECT_GE(*claims.release, static_cast<std::uint64_t>(before));
        const std::string expires = launcher::trust::UtcTimeText(*claims.expires);
        if (c.expires.empty())
            EXPECT_NEAR(*claims.expires, before + c.days * day, 60) << c.options;
        else
            EXPECT_EQ(expires, c.expires);
        // The one-line summary must repeat exactly the release and expiry found in the signature.
        EXPECT_EQ(run.out, "signed " + Path("release.json") + ": release " +
                               std::to_string(*claims.release) + ", expires " + expires + "\n");

        // verify, inspect on the file and inspect on the signature must all show the same three
        // claim lines. Only relative expiries also show the days left.
        for (const std::string& shown :
             {Launcherctl("verify " + Path("release.json") + " --pub " + Path("op.pub")).out,
              Launcherctl("inspect " + Path("release.json")).out,
              Launcherctl("inspect " + Path("release.json.minisig")).out}) {
            EXPECT_TRUE(Has(shown, "release: " + std::to_string(*claims.release) +
                                       "\nrole: release.json\nexpires: " + expires))
                << shown;
            if (c.days) {
                EXPECT_TRUE(Has(shown, "(expires in " + std::to_string(c.days) + " days)"))
                    << shown;
            }
        }
    }
}

// Keys given in the wrong place are named as that mix-up, with the file; a signature by another
// key names both key ids.
TEST_F(Signing, KeyMixUpsAndOtherSignersAreNamed) {
    // Two key pairs are generated, and release.json is signed with a, so b is a valid but
    // untrusted key.
    ASSERT_EQ(Launcherctl("key generate --unencrypted -o " + Path("a")).status, 0);
    ASSERT_EQ(Launcherctl("key generate --unencrypted -o " + Path("b")).status, 0);
    ASSERT_EQ(Launcherctl("sign " + Path("release.json") + " --key " + Path("a.key")).status, 0);
    const auto id = [this](const std::string& pub) {
        return launcher::trust::KeyIdText(
            launcher::trust::ParsePublicKey(launcherctl_test::ReadFile(Path(pub))).id);
    };
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"sign " + Path("release.json") + " --key " + Path("a.pub"),
         Path("a.pub") + " is a public key: signing needs the secret key"},
        {"verify " + Path("release.json") + " --pub " + Path("a.key"),
         Path("a.key") + " is a secret key: checking needs the public key"},
        {"verify " + Path("release.json") + " --pub " + Path("release.json"),
         "launcherctl verify: " + Path("release.json") + ": "},
        {"verify " + Path("release.json") + " --pub " + Path("b.pub"),
         "signed by a key that is not trusted: key ID " + id("a.pub") + ", not " + id("b.pub")},
    };
    for (const auto& c : cases) {
        const auto run = Launcherctl(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_TRUE(Has(run.err, c.message)) << c.message << "\n" << run.err;
    }
}

TEST_F(Signing, UnusableTermsAreRefusedBeforeAnythingIsSigned) {
    ASSERT_EQ(Launcherctl("key generate --unencrypted -o " + Path("op")).status, 0);
    std::filesystem::create_directories(Path("packages"));
    // A 22-byte package file starting with PK, as in the publish test, so publish gets as far as
    // checking its terms.
    launcherctl_test::WriteFile(Path("packages/mod_tarn.zip"),
                                std::string("PK\5\6", 4) + std::string(18, '\0'));
    const std::string sign = "sign " + Path("release.json") + " --key " + Path("op.key");
    const std::string publish = "packages publish " + Path("packages") + " --version 1 --key " +
                                Path("op.key");
    const struct {
        std::string command;
        std::string reason;
    } cases[] = {
        {sign + " --expires 2001-01-01", "already past (2001-01-01T23:59:59Z)"},
        {sign + " --expires 0", "already past"},
        {sign + " --expires 2099-02-30", "--expires takes a date"},
        {sign + " --expires 2099-01-01T25:00:00Z", "--expires takes a date"},
        {sign + " --expires 99999999", "--expires takes a date"},
        {sign + " --expires tomorrow", "--expires takes a date"},
        {sign + " --release -1", "--release takes a whole number"},
        {sign + " --release 1.5", "--release takes a whole number"},
        {sign + " --comment " + ShellQuote("release:1\nexpires:2099-01-01T00:00:00Z"),
         "line break"},
        {sign + " --comment " + ShellQuote("a\rb"), "line break"},
        {sign + " --comment x --release 3", "--comment replaces --release and --expires"},
        {"catalogue sign " + Path("release.json") + " --key " + Path("op.key") +
             " --expires 2020-06-01T00:00:00Z",
         "already past"},
        {publish + " --expires 2001-01-01", "already past"},
        {"packages publish " + Path("packages") + " --version 1 --release 5",
         "--release and --expires go with --key"},
    };
    for (const auto& c : cases) {
        const auto run = Launcherctl(c.command);
        EXPECT_EQ(run.status, 2) << c.command;
        EXPECT_TRUE(Has(run.err, c.reason)) << c.command << "\n" << run.err;
        // No case here ever signs, so any signature or version file left over would come from a
        // refused run.
        EXPECT_FALSE(std::filesystem::exists(Path("release.json.minisig"))) << c.command;
        EXPECT_FALSE(std::filesystem::exists(Path("packages/mod_tarn_version.txt"))) << c.command;
    }
}

// The operator's own comment is written as given; what a keyed launcher makes of it is said.
TEST_F(Signing, AnOwnCommentIsWrittenAsGivenWithAWarningWhenALauncherWouldRefuseIt) {
    ASSERT_EQ(Launcherctl("key generate --unencrypted -o " + Path("op")).status, 0);
    const struct {
        std::string comment;
        std::string warning;  // empty: none
    } cases[] = {
        {"made by hand", "names no release, expires or file"},
        {"file:release.json\trelease:3", "names no expires"},
        {"file:other.json\trelease:3\texpires:2099-01-01T00:00:00Z", "names file:other.json"},
        {"file:release.json\trelease:3\texpires:2020-01-01T00:00:00Z",
         "expiry 2020-01-01T00:00:00Z has passed"},
        {"file:release.json\trelease:3\texpires:2099-01-01T00:00:00Z\tby:ops", ""},
    };
    for (const auto& c : cases) {
        const auto run = Launcherctl("sign " + Path("release.json") + " --key " + Path("op.key") +
                                     " --comment " + ShellQuote(c.comment));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Has(run.err, "warning"), !c.warning.empty()) << run.err;
        EXPECT_TRUE(Has(run.err, c.warning)) << run.err;
        // The trusted comment line in the signature file must match the given comment character
        // for character.
        EXPECT_TRUE(Has(launcherctl_test::ReadFile(Path("release.json.minisig")),
                        "\ntrusted comment: " + c.comment + "\n"));
        EXPECT_EQ(Minisign("-V -p " + Path("op.pub") + " -m " + Path("release.json")), 0);
        const auto verified =
            Launcherctl("verify " + Path("release.json") + " --pub " + Path("op.pub"));
        // verify must report a launcher's refusal in exactly the cases where signing warned.
        EXPECT_EQ(Has(verified.out, "a launcher with release keys refuses"), !c.warning.empty())
            << verified.out;
    }
}

}  // namespace
