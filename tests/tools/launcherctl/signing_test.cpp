// key generate, sign and verify against Debian's minisign, both ways and in both signature
// forms, with plain and password-protected secret keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/trust/minisign.hpp"
#include "run_launcherctl.hpp"
#include "support/scratch_folder.hpp"

namespace {

using launcherctl_test::Has;
using launcherctl_test::RunCommand;
using launcherctl_test::ShellQuote;

class Signing : public testing::Test {
  protected:
    void SetUp() override { launcherctl_test::WriteFile(Path("release.json"), "{\"v\":1}\n"); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    launcherctl_test::ToolRun Launcherctl(const std::string& arguments) const {
        return launcherctl_test::RunLauncherctlIn(folder_.path(), arguments);
    }
    int Minisign(const std::string& arguments, const std::string& input = "") const {
        launcherctl_test::WriteFile(Path("minisign_in"), input);
        return RunCommand("minisign " + arguments + " <" + ShellQuote(Path("minisign_in")) +
                          " >/dev/null 2>&1")
            .status;
    }

    launcher::testing::ScratchFolder folder_{"signing"};
};

TEST_F(Signing, OurSignaturesVerifyWithMinisignInBothForms) {
    const auto generated = Launcherctl("key generate --unencrypted -o " + Path("op"));
    ASSERT_EQ(generated.status, 0) << generated.err;
    EXPECT_TRUE(Has(generated.err, "not encrypted"));
    struct stat info {};
    ASSERT_EQ(::stat(Path("op.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (const char* form : {"", " --legacy"}) {
        ASSERT_EQ(Launcherctl("sign " + Path("release.json") + " --key " + Path("op.key") + form)
                      .status,
                  0);
        EXPECT_EQ(Minisign("-V -p " + Path("op.pub") + " -m " + Path("release.json")), 0) << form;
        EXPECT_EQ(Minisign("-V -H -p " + Path("op.pub") + " -m " + Path("release.json")),
                  *form ? 1 : 0)
            << "minisign -H accepts only the pre-hashed form";
    }
    EXPECT_NE(Launcherctl("key generate --unencrypted -o " + Path("op")).status, 0)
        << "an existing key is never overwritten";
}

TEST_F(Signing, MinisignSignaturesVerifyHereAndForgeriesDoNot) {
    ASSERT_EQ(Minisign("-G -W -p " + Path("m.pub") + " -s " + Path("m.key")), 0);
    for (const char* form : {"", "-l "}) {
        ASSERT_EQ(Minisign("-S " + std::string(form) + "-s " + Path("m.key") + " -m " +
                           Path("release.json")),
                  0);
        const auto verified =
            Launcherctl("verify " + Path("release.json") + " --pub " + Path("m.pub"));
        EXPECT_EQ(verified.status, 0) << verified.err;
        EXPECT_TRUE(Has(verified.out, "signature valid")) << verified.out;
    }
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
    EXPECT_NE(Launcherctl("sign " + Path("release.json") + " --key " + Path("p.key") +
                          " --password-file " + Path("wrong"))
                  .status,
              0);
    ASSERT_EQ(Launcherctl("sign " + Path("release.json") + " --key " + Path("p.key") +
                          " --password-file " + Path("pw"))
                  .status,
              0);
    EXPECT_EQ(Minisign("-V -p " + Path("p.pub") + " -m " + Path("release.json")), 0);
    ASSERT_EQ(Minisign("-S -s " + Path("p.key") + " -x " + Path("m.minisig") + " -m " +
                           Path("release.json"),
                       "pw\n"),
              0);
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
    launcherctl_test::WriteFile(packages + "/mod_tarn.zip", std::string("PK\5\6", 4) + std::string(18, '\0'));
    ASSERT_EQ(Launcherctl("packages publish " + packages + " --version 2 --key " + Path("op.key"))
                  .status,
              0);
    EXPECT_EQ(Minisign("-V -p " + Path("op.pub") + " -m " + packages + "/mod_tarn_version.txt"),
              0);
    EXPECT_EQ(Launcherctl("packages publish " + packages + " --version 2 --digest md5 --key " +
                          Path("op.key"))
                  .status,
              2);

    ASSERT_EQ(Launcherctl("catalogue sign " + Path("release.json") + " --key " + Path("op.key"))
                  .status,
              0);
    EXPECT_EQ(Minisign("-V -p " + Path("op.pub") + " -m " + Path("release.json")), 0);
    launcherctl_test::WriteFile(Path("error.html"), "<html>502</html>");
    EXPECT_EQ(Launcherctl("catalogue sign " + Path("error.html") + " --key " + Path("op.key"))
                  .status,
              1);
    EXPECT_FALSE(std::filesystem::exists(Path("error.html.minisig")));
}

}  // namespace
