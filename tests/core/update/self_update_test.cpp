/*
 * Drives PrepareSelfUpdate against FakeServices. Downloads are answered from a map keyed by URL,
 * unpacking writes the entries of a second map, and temp files and folders are numbered under the
 * test's tmp folder. Each test sets the server info and calls Prepare. It then checks the returned
 * plan, the progress lines (errors start with "! "), the number of fetches and, after a refusal,
 * that tmp holds nothing.
 */
#include "core/update/self_update.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/trust/release_policy.hpp"
#include "core/update/file_digest.hpp"
#include "support/keyed_policy.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Serves documents from a map and unpacks a "package" into the files it was told to hold.
class FakeServices : public ToolServices {
  public:
    explicit FakeServices(fs::path temp) : temp_(std::move(temp)) {}
    std::map<std::string, std::string> documents;
    std::map<std::string, std::string> package;  // entry name -> content
    int fetches = 0;

    // Every call is counted, found or not. An empty string means success. An unknown URL gives
    // "404", and a document longer than a positive max_bytes gives kOverLimitError; in both cases
    // the file is not written.
    std::string Fetch(const std::string& url, FetchScheme, const fs::path& file,
                      const TransferProgressFn&, std::int64_t max_bytes) override {
        ++fetches;
        const auto found = documents.find(url);
        if (found == documents.end())
            return "404";
        if (max_bytes > 0 && static_cast<std::int64_t>(found->second.size()) > max_bytes)
            return std::string(kOverLimitError);
        WriteFile(file, found->second);
        return {};
    }
    // Share pages and service hosts always come back empty here.
    std::optional<std::string> FetchPage(const std::string&) override { return std::nullopt; }
    ShareServiceHosts ServiceHosts() const override { return {}; }
    // The archive itself is ignored. Every entry of package is written under folder and listed in
    // written, in the map's sorted key order, and the first outcome field is always true.
    UnpackOutcome Unpack(const fs::path&, const fs::path& folder) override {
        UnpackOutcome outcome{true, {}, {}, {}};
        fs::create_directories(folder);
        for (const auto& [name, content] : package) {
            WriteFile(folder / name, content);
            outcome.written.push_back(name);
        }
        return outcome;
    }
    // One counter numbers both the t<n>.tmp files and the x<n> folders, so no two names repeat.
    // The file is created empty, so it exists before anything is fetched into it.
    fs::path NewTempFile() override {
        const fs::path file = temp_ / ("t" + std::to_string(++count_) + ".tmp");
        WriteFile(file, "");
        return file;
    }
    fs::path NewTempFolderName() override { return temp_ / ("x" + std::to_string(++count_)); }

  private:
    fs::path temp_;
    int count_ = 0;
};

// The scratch file is overwritten on each call and left in place; later tests hash it again and
// rely on what it last held.
std::string Md5Of(const std::string& text, const fs::path& scratch) {
    WriteFile(scratch, text);
    return *FileDigestHex(scratch, DigestKind::kMd5);
}

class SelfUpdate : public ::testing::Test {
  protected:
    // The served text differs from the installed "old launcher", and LoginVerMD5 is the digest of
    // the served text, so by default an update is due and verifies. The address points at port 1,
    // but only the fake ever answers it.
    void SetUp() override {
        fs::remove_all(root_);
        WriteFile(root_ / "home" / "launcher", "old launcher");
        fs::create_directories(root_ / "tmp");
        info_.LoginVerURL = "http://127.0.0.1:1/launcher";
        info_.LoginVerFile = "launcher";
        info_.LoginVerMD5 = Md5Of("new launcher", root_ / "scratch");
        services_.documents[info_.LoginVerURL] = "new launcher";
    }
    void TearDown() override { fs::remove_all(root_); }

    // The home folder is passed with a trailing slash. Each progress line is appended to lines_,
    // with "! " before errors.
    std::optional<SelfUpdatePlan> Prepare() {
        SelfUpdateContext context{info_,
                                  root_ / "home" / "launcher",
                                  (root_ / "home/").string(),
                                  services_,
                                  [this](const std::string& text, bool error) {
                                      lines_ += (error ? "! " : "") + text + "\n";
                                  },
                                  {}};
        return PrepareSelfUpdate(context);
    }
    // A refusal must take back everything it put in tmp.
    bool TempIsEmpty() const { return fs::is_empty(root_ / "tmp"); }

    // root_ is declared before services_, so it is built first and services_ can take its tmp
    // folder.
    fs::path root_ = fs::temp_directory_path() / ("self_update_" + std::to_string(::getpid()));
    catalogue::TServerInfo info_;
    FakeServices services_{root_ / "tmp"};
    std::string lines_;
};

// One source, whose MD5 matches the advertised one, replaces the launcher under the same name.
TEST_F(SelfUpdate, AVerifiedLauncherIsPlannedUnderItsName) {
    const auto plan = Prepare();
    ASSERT_TRUE(plan);
    EXPECT_EQ(lines_, "检查登陆器版本...\n开始下载登陆器...\n登陆器更新完成，请重新打开登陆器\n");
    const std::string home = (root_ / "home/").string();
    EXPECT_EQ(plan->script.start, home + "launcher");
    EXPECT_EQ(plan->script.old_launcher, home + "launcher");
    EXPECT_EQ(plan->script.destinations, std::vector<std::string>{home + "launcher"});
    ASSERT_EQ(plan->script.sources.size(), 1u);
    EXPECT_EQ(
        SameDigest(*FileDigestHex(plan->script.sources[0], DigestKind::kMd5), info_.LoginVerMD5),
        true);
    EXPECT_EQ(plan->temp_folder, root_ / "tmp");
}

TEST_F(SelfUpdate, WithReleaseKeysTheFetchedFileMustCarryTheSignedSha256AndSize) {
    const launcher::testing::KeyedPolicyForTest keyed;
    // SetUp left "new launcher" in scratch, so this is the served launcher's SHA-256, and that
    // text is 12 bytes. An empty digest or a zero size is refused before any fetch. A wrong digest
    // or a size of 11 is only found out after the one fetch. Only the matching digest together
    // with 12 bytes is planned.
    const std::string sha256 = *FileDigestHex(root_ / "scratch", DigestKind::kSha256);
    const struct {
        std::string sha256;
        std::int64_t size;
        bool planned;
        int fetches;
    } cases[] = {{"", 12, false, 0},
                 {sha256, 0, false, 0},
                 {std::string(64, '0'), 12, false, 1},
                 {sha256, 11, false, 1},
                 {sha256, 12, true, 1}};
    for (const auto& c : cases) {
        lines_.clear();
        services_.fetches = 0;
        info_.LoginVerSha256 = c.sha256;
        info_.LoginVerSize = c.size;
        const bool planned = Prepare().has_value();
        EXPECT_EQ(planned, c.planned) << c.sha256 << " " << c.size;
        EXPECT_EQ(services_.fetches, c.fetches) << c.sha256 << " " << c.size;
        if (!planned) {
            EXPECT_NE(lines_.find("! "), std::string::npos) << lines_;
            EXPECT_TRUE(TempIsEmpty());
        }
    }
}

// The signed digest is the package's own: what it holds beside the launcher is covered too,
// and a digest of the launcher entry alone no longer lets extra entries through.
TEST_F(SelfUpdate, WithReleaseKeysAPackageIsCheckedWholeBeforeItIsUnpacked) {
    // "package bytes" is 13 bytes, matching LoginVerSize. entry_sha256 is read from the scratch
    // file SetUp wrote, so it is the launcher entry's digest. The comma expression then overwrites
    // scratch with the package bytes and hashes those.
    const launcher::testing::KeyedPolicyForTest keyed;
    info_.LoginVerZip = true;
    services_.documents[info_.LoginVerURL] = "package bytes";
    services_.package = {{"launcher", "new launcher"}, {"GameClient3/Game.exe", "not signed"}};
    const std::string entry_sha256 = *FileDigestHex(root_ / "scratch", DigestKind::kSha256);
    const std::string package_sha256 =
        *FileDigestHex((WriteFile(root_ / "scratch", "package bytes"), root_ / "scratch"),
                       DigestKind::kSha256);
    info_.LoginVerSize = 13;
    info_.LoginVerSha256 = entry_sha256;
    EXPECT_FALSE(Prepare());
    EXPECT_NE(lines_.find("! 签名验证失败，已拒绝：launcher"), std::string::npos) << lines_;
    EXPECT_TRUE(TempIsEmpty());

    // With the package's own digest, the plan takes both entries.
    info_.LoginVerSha256 = package_sha256;
    const auto plan = Prepare();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->script.destinations.size(), 2u);
    ASSERT_EQ(plan->script.sha256.size(), 2u);  // the swap checks each file again
}

TEST_F(SelfUpdate, NothingIsFetchedWithoutACheckableDifference) {
    const struct {
        const char* what;
        std::string digest;
    } cases[] = {
        {"no digest", ""},
        {"not a digest", "abc"},
        {"own digest", Md5Of("old launcher", root_ / "scratch")},
    };
    for (const auto& c : cases) {
        // info_ is reused, so only LoginVerMD5 changes between cases, and none of the three leads
        // to a fetch.
        info_.LoginVerMD5 = c.digest;
        EXPECT_FALSE(Prepare()) << c.what;
    }
    EXPECT_EQ(services_.fetches, 0);
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_EQ(lines_, "检查登陆器版本...\n");  // only the equal digest gets that far
}

// digest_of replaces the served document so that the download no longer matches LoginVerMD5; the
// document is put back after each case. lines_ is cleared so that each case's error line is looked
// for in that case's own output.
TEST_F(SelfUpdate, RefusedUpdatesLeaveNothingBehind) {
    const struct {
        const char* what;
        bool zip;
        std::string file;
        std::map<std::string, std::string> package;
        std::string digest_of;
    } cases[] = {
        {"wrong digest", false, "launcher", {}, "other"},
        {"package without the launcher", true, "launcher", {{"other", "new launcher"}}, ""},
        {"empty package", true, "launcher", {}, ""},
        {"package launcher with a wrong digest", true, "launcher", {{"launcher", "bad"}}, ""},
        {"unsafe name", false, "a;rm", {}, ""},
    };
    for (const auto& c : cases) {
        lines_.clear();
        info_.LoginVerZip = c.zip;
        info_.LoginVerFile = c.file;
        services_.package = c.package;
        if (!c.digest_of.empty())
            services_.documents[info_.LoginVerURL] = c.digest_of;
        EXPECT_FALSE(Prepare()) << c.what;
        // Every refusal names the configured file in its error line.
        EXPECT_NE(lines_.find("! 登陆器更新失败：" + c.file), std::string::npos) << c.what;
        EXPECT_TRUE(TempIsEmpty()) << c.what;
        services_.documents[info_.LoginVerURL] = "new launcher";
    }
}

// The entries come out in sorted order, data/b.dat before launcher, each placed under home and
// taken from the extraction folder.
TEST_F(SelfUpdate, APackagePlansEveryFileAndRemovesItsFolder) {
    info_.LoginVerZip = true;
    services_.package = {{"launcher", "new launcher"}, {"data/b.dat", "companion"}};
    const auto plan = Prepare();
    ASSERT_TRUE(plan);
    const std::string home = (root_ / "home/").string();
    EXPECT_EQ(plan->script.destinations,
              (std::vector<std::string>{home + "data/b.dat", home + "launcher"}));
    EXPECT_EQ(plan->script.sources,
              (std::vector<std::string>{plan->script.remove_folder + "/data/b.dat",
                                        plan->script.remove_folder + "/launcher"}));
    // The extraction folder is a fresh folder inside tmp, not tmp itself, so it can be removed
    // while tmp is kept. The next check expects it to be the entry read back from tmp.
    EXPECT_NE(fs::path(plan->script.remove_folder), plan->temp_folder);
    EXPECT_EQ(fs::directory_iterator(root_ / "tmp")->path(), plan->script.remove_folder);
}

}  // namespace
}  // namespace launcher::update
