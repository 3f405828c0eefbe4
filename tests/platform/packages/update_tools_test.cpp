// Update tools and the manager with the real services: HTTP from launcherctl serve, FTP from
// Debian's pyftpdlib, both on 127.0.0.1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "core/trust/release_policy.hpp"
#include "core/update/file_digest.hpp"
#include "core/update/update_manager.hpp"
#include "platform/packages/tool_services.hpp"
#include "support/make_archive.hpp"
#include "support/read_file.hpp"
#include "support/serve_process.hpp"
#include "support/keyed_policy.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;
using catalogue::TupDownKind;
using catalogue::TutDownType;

using testing::ReadAll;

// pyftpdlib logs its address on standard error: run it through a shell that merges the two.
int FtpPort(testing::ServeProcess& ftp) {
    const std::string marker = "starting FTP server on 127.0.0.1:";
    for (std::string line = ftp.ReadLine(); !line.empty(); line = ftp.ReadLine()) {
        if (const auto at = line.find(marker); at != std::string::npos)
            return std::stoi(line.substr(at + marker.size()));
    }
    return -1;
}

class UpdateTools : public ::testing::Test {
  protected:
    // The layout matches the share tests plus an ftp folder; servers are started inside each test
    // and stop when their objects leave scope.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::path(::testing::TempDir()) /
                  ("tools_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(folder_);
        for (const char* sub : {"root", "ftp", "home", "tmp"})
            fs::create_directories(folder_ / sub);
        ::chmod((folder_ / "tmp").c_str(), 0700);
        ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        fs::remove_all(folder_);
    }

    // The item is returned so a test can go on to set Zip, Code, Enable, Sha256 or Size; the
    // defaults give an HTTP item of the system type.
    catalogue::TUpdateItem& Item(const std::string& url, const std::string& file,
                                 const std::string& path, TupDownKind kind = TupDownKind::dkHttp,
                                 TutDownType type = TutDownType::dtSystem) {
        catalogue::TUpdateItem& item = info_.UpdateItems().Add();
        item.Url = url;
        item.FileName = file;
        item.Path = path;
        item.DownKind = kind;
        item.DownType = type;
        return item;
    }

    fs::path folder_;
    catalogue::TServerInfo info_;
};

TEST_F(UpdateTools, ManagerRunsEachEnabledItemOfTheType) {
    std::ofstream(folder_ / "root/a.pak") << "new a";
    std::ofstream(folder_ / "ftp/f.dat") << "over ftp";
    // The archive holds a folder entry and a file two levels down, so installing it must create
    // sub-folders.
    ASSERT_TRUE(testing::MakeArchive("rar5", folder_ / "root/pack.rar",
                                     {"map/", "map/deep/m.map=map", "top.txt=top"}));
    // same.txt already holds "abc"; with the Code set on its item below, the expected lines show
    // only a check for it and no download.
    std::ofstream(folder_ / "home/same.txt") << "abc";
    testing::ServeProcess http(
        LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", (folder_ / "root").string()});
    const std::string base = "http://127.0.0.1:" + std::to_string(testing::ListeningPort(http));
    // pyftpdlib is started through sh so that its standard error, where it logs its port, is
    // merged into the output FtpPort reads; exec makes python replace the shell.
    testing::ServeProcess ftp("/bin/sh",
                              {"-c",
                               "exec /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 "
                               "-p 0 -d " +
                                   testing::ShellQuote((folder_ / "ftp").string()) + " 2>&1"});
    const int ftp_port = FtpPort(ftp);
    ASSERT_GT(ftp_port, 0);

    // With this res folder, the next item's path "$data" installs to home/Res/data/a.pak, as
    // checked below.
    info_.SetResFolder("Res\\");
    Item(base + "/a.pak", "a.pak", "$data");
    Item(base + "/pack.rar", "pack.rar", ".\\").Zip = true;
    Item(base + "/x", "same.txt", "").Code = "900150983CD24FB0D6963F7D28E17F72";
    Item(base + "/missing", "gone.pak", "");
    // Kind 9 is none of the known kinds: nothing is printed and no file is written for it, but
    // OnFileBegin and OnFileEnd still count it.
    Item(base + "/a.pak", "kind9.pak", "", static_cast<TupDownKind>(9));
    // The disabled item and the background item are skipped entirely: neither printed nor counted.
    Item(base + "/a.pak", "off.pak", "").Enable = false;
    Item(base + "/a.pak", "bg.pak", "", TupDownKind::dkHttp, TutDownType::dtBackground);
    // A path that climbs out of home is refused before any check, so only a failure line is
    // printed for it.
    Item(base + "/a.pak", "escape.pak", "..\\..\\");
    Item("ftp://127.0.0.1:" + std::to_string(ftp_port) + "/f.dat", "f.dat", "ftp",
         TupDownKind::dkFtp);

    // No cancel flag is passed here; the cancel test below passes one.
    platform::CurlToolServices services("CP936", nullptr);
    TUpdateManager manager(info_, services);
    manager.HomePath = (folder_ / "home").string();
    std::vector<std::string> lines;
    int begins = 0;
    int ends = 0;
    std::int32_t last_progress = -1;
    manager.OnPrint = [&](const TUpdateItem&, const std::string& text) { lines.push_back(text); };
    manager.OnProgress = [&](const TUpdateItem&, std::int32_t, std::int32_t pos) {
        last_progress = pos;
    };
    manager.OnFileBegin = [&] { ++begins; };
    manager.OnFileEnd = [&] { ++ends; };
    manager.DownloadBy(TutDownType::dtSystem);

    EXPECT_EQ(lines, (std::vector<std::string>{
                         "正在检查：a.pak", "正在更新：a.pak", "更新完成：a.pak",
                         "正在检查：pack.rar", "正在更新：pack.rar", "更新完成：pack.rar",
                         "正在检查：same.txt", "正在检查：gone.pak", "正在更新：gone.pak",
                         "更新失败：gone.pak", "更新失败：escape.pak", "正在检查：f.dat",
                         "正在更新：f.dat", "更新完成：f.dat"}));
    EXPECT_EQ(begins, 7);  // the unknown kind too; the disabled and background ones not
    EXPECT_EQ(ends, 7);
    EXPECT_EQ(last_progress, 8);
    EXPECT_EQ(ReadAll(folder_ / "home/Res/data/a.pak"), "new a");
    EXPECT_EQ(ReadAll(folder_ / "home/map/deep/m.map"), "map");  // sub-folders installed
    EXPECT_EQ(ReadAll(folder_ / "home/top.txt"), "top");
    EXPECT_EQ(ReadAll(folder_ / "home/ftp/f.dat"), "over ftp");
    EXPECT_FALSE(fs::exists(folder_ / "home/kind9.pak"));
    EXPECT_FALSE(fs::exists(folder_ / "escape.pak"));
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));  // temporary files and folders removed
}

TEST_F(UpdateTools, WithReleaseKeysAnItemIsInstalledOnlyWhenItsSha256Matches) {
    std::ofstream(folder_ / "root/a.pak") << "new a";
    testing::ServeProcess http(
        LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", (folder_ / "root").string()});
    const std::string base = "http://127.0.0.1:" + std::to_string(testing::ListeningPort(http));
    // The digest is taken from the served file itself, so the digest published for good.pak
    // matches what arrives.
    const std::string sha256 = *FileDigestHex(folder_ / "root/a.pak", DigestKind::kSha256);
    const auto signed_item = [&](const std::string& file, const std::string& digest,
                                 std::int64_t size) {
        auto& item = Item(base + "/a.pak", file, "");
        item.Sha256 = digest;
        item.Size = size;
    };
    // "new a" is 5 bytes, so good.pak has both its digest and its size right; each of the other
    // items gets one of the two wrong or leaves it unset.
    signed_item("good.pak", sha256, 5);
    // A digest that differs from the file's is refused.
    signed_item("forged.pak", std::string(64, '0'), 5);
    // An item with no digest, and the next one with a size of 0, are refused as well while release
    // keys are in force.
    signed_item("unnamed.pak", "", 5);
    signed_item("unsized.pak", sha256, 0);
    signed_item("longer.pak", sha256, 4);  // the server sends more than was signed
    // The release keys are in force while this object lives; it is declared before the run so the
    // whole run sees them.
    const launcher::testing::KeyedPolicyForTest keyed;
    platform::CurlToolServices services("CP936", nullptr);
    TUpdateManager manager(info_, services);
    manager.HomePath = (folder_ / "home").string();
    manager.DownloadBy(TutDownType::dtSystem);
    EXPECT_EQ(ReadAll(folder_ / "home/good.pak"), "new a");
    EXPECT_FALSE(fs::exists(folder_ / "home/forged.pak"));
    EXPECT_FALSE(fs::exists(folder_ / "home/unnamed.pak"));
    EXPECT_FALSE(fs::exists(folder_ / "home/unsized.pak"));
    EXPECT_FALSE(fs::exists(folder_ / "home/longer.pak"));
    // Rejected downloads are removed from tmp too.
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

// What arrives is installed only when it is what the item publishes; a failed item keeps the
// player's file, says so and is counted.
TEST_F(UpdateTools, ContentThatCannotBeInstalledIsReportedAsAFailure) {
    std::ofstream(folder_ / "root/plain.txt") << "not an archive";
    std::ofstream(folder_ / "root/evil.txt") << "tampered";
    ASSERT_TRUE(testing::MakeArchive("rar5", folder_ / "root/unsafe.rar",
                                     {"../escape.txt=x", "ok.txt=ok"}));
    ASSERT_TRUE(testing::MakeArchive("rar5", folder_ / "root/other.rar", {"other.txt=o"}));
    std::ofstream(folder_ / "home/good.txt") << "old";
    testing::ServeProcess http(
        LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", (folder_ / "root").string()});
    const std::string base = "http://127.0.0.1:" + std::to_string(testing::ListeningPort(http));
    // home/good.txt holds "old", so this item needs an update, but "tampered" is not what Code
    // publishes, so the download is refused and "old" stays.
    Item(base + "/evil.txt", "good.txt", "").Code = "900150983CD24FB0D6963F7D28E17F72";
    // Zip set on a file that is no archive fails the item.
    Item(base + "/plain.txt", "plain.dat", "").Zip = true;
    // The archive's "../escape.txt" is skipped with a warning while ok.txt is still installed, so
    // this item counts as done.
    Item(base + "/unsafe.rar", "ok.txt", "").Zip = true;
    auto& coded = Item(base + "/other.rar", "named.txt", "");  // the package lacks the file
    coded.Zip = true;
    coded.Code = "900150983CD24FB0D6963F7D28E17F72";

    platform::CurlToolServices services("CP936", nullptr);
    TUpdateManager manager(info_, services);
    manager.HomePath = (folder_ / "home").string();
    std::vector<std::string> lines;
    manager.OnPrint = [&](const TUpdateItem&, const std::string& text) {
        // rfind(prefix, 0) == 0 tests whether the text starts with the prefix: only the done and
        // failed lines are kept, with the warnings in between in the order they came.
        if (text.rfind("更新", 0) == 0)
            lines.push_back(text);
    };
    manager.OnWarning = [&](const TUpdateItem&, const std::string& text) {
        lines.push_back(text);
    };

    // Three items fail: good.txt, plain.dat and named.txt; ok.txt succeeds despite its skipped
    // entry.
    EXPECT_EQ(manager.DownloadBy(TutDownType::dtSystem), 3);
    EXPECT_EQ(lines, (std::vector<std::string>{"更新失败：good.txt", "更新失败：plain.dat",
                                               "已跳过不安全的文件：../escape.txt",
                                               "更新完成：ok.txt", "更新失败：named.txt"}));
    EXPECT_EQ(ReadAll(folder_ / "home/good.txt"), "old");
    EXPECT_FALSE(fs::exists(folder_ / "home/plain.dat"));
    // other.txt is not installed either, because the item names a file the package lacks.
    EXPECT_FALSE(fs::exists(folder_ / "home/other.txt"));
    EXPECT_EQ(ReadAll(folder_ / "home/ok.txt"), "ok");
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

TEST_F(UpdateTools, NeedHookAndExtractFilesForTheSelfUpdate) {
    ASSERT_TRUE(testing::MakeArchive("rar4", folder_ / "root/l.rar", {"bin/", "bin/l.exe=L"}));
    testing::ServeProcess http(
        LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", (folder_ / "root").string()});
    const std::string base = "http://127.0.0.1:" + std::to_string(testing::ListeningPort(http));
    catalogue::TUpdateItem& item = Item(base + "/l.rar", "l.exe", "");
    item.Zip = true;
    platform::CurlToolServices services("CP936", nullptr);
    // CreateTool picks a tool for the item's kind and returns null for an unknown kind, as the
    // last line of this test checks.
    auto tool = TUpdateTool::CreateTool(item, services);
    ASSERT_TRUE(tool);
    tool->HomePath = (folder_ / "home").string();
    bool asked = false;
    // The hook can overrule the tool: setting need to false makes CheckNeedUpdate return false
    // even though home has no l.exe.
    tool->OnCheckNeedUpdateEvent = [&](const TUpdateItem&, bool& need) {
        asked = !need;  // enters as false
        need = false;
    };
    EXPECT_FALSE(tool->CheckNeedUpdate());
    EXPECT_TRUE(asked);
    // DoDownload still runs after a negative need check; ExtractFiles then lists the extracted
    // files, without the folder entry "bin/".
    ASSERT_TRUE(tool->DoDownload());
    std::vector<fs::path> files;
    tool->ExtractFiles(files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadAll(files[0]), "L");
    EXPECT_EQ(files[0], tool->ExtractPath() / "bin/l.exe");
    // temp is the downloaded archive; it goes away when the tool is destroyed, while the extracted
    // files stay.
    const fs::path temp = tool->TempFileName();
    tool.reset();
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::exists(files[0]));  // the extraction folder is the caller's
    EXPECT_FALSE(TUpdateTool::CreateTool(Item("", "x", "", static_cast<TupDownKind>(9)), services));
}

// Need tests read ahead on every core, but never trust a reading taken before an earlier item
// installed: here the first item installs the very file the second one tests.
TEST_F(UpdateTools, NeedTestsReadAfterAnEarlierItemInstalled) {
    std::ofstream(folder_ / "root/b.dat") << "new b";
    std::ofstream(folder_ / "home/c.dat") << "abc";
    testing::ServeProcess http(
        LAUNCHERCTL, {"serve", "--http", "127.0.0.1:0", "--root", (folder_ / "root").string()});
    const std::string base = "http://127.0.0.1:" + std::to_string(testing::ListeningPort(http));
    // The first item installs b.dat from the server, and the second tests that same file against
    // the MD5 of its new content.
    Item(base + "/b.dat", "b.dat", "");
    const std::string new_b_md5 = *FileDigestHex(folder_ / "root/b.dat", DigestKind::kMd5);
    // This URL is not served: had the need test used a reading taken before the first install, the
    // item would try to update, fail, and DownloadBy would not return 0.
    Item(base + "/missing", "b.dat", "").Code = new_b_md5;
    // c.dat holds "abc", and this Code is the lower-case form of the one matched against "abc"
    // above; the single check line shows that case does not matter.
    Item(base + "/missing", "c.dat", "").Code = "900150983cd24fb0d6963f7d28e17f72";
    // d.dat does not exist yet, so b.dat is downloaded under that name and installed because its
    // content matches the Code.
    Item(base + "/b.dat", "d.dat", "").Code = new_b_md5;

    platform::CurlToolServices services("CP936", nullptr);
    TUpdateManager manager(info_, services);
    manager.HomePath = (folder_ / "home").string();
    std::vector<std::string> lines;
    manager.OnPrint = [&](const TUpdateItem&, const std::string& text) { lines.push_back(text); };
    // DownloadBy returns the number of failed items, 0 here.
    EXPECT_EQ(manager.DownloadBy(TutDownType::dtSystem), 0);

    EXPECT_EQ(lines, (std::vector<std::string>{
                         "正在检查：b.dat", "正在更新：b.dat", "更新完成：b.dat", "正在检查：b.dat",
                         "正在检查：c.dat", "正在检查：d.dat", "正在更新：d.dat",
                         "更新完成：d.dat"}));
    EXPECT_EQ(ReadAll(folder_ / "home/d.dat"), "new b");
}

// Closing the launcher during a need test over a large file ends the run at once. The file is a
// pipe that never ends: a test that read to the end would wait for ever.
TEST_F(UpdateTools, CancelEndsANeedTestInsideItsFile) {
    const fs::path big = folder_ / "home/big.pak";
    // big.pak is a FIFO, so its content never ends while a writer holds it open.
    ASSERT_EQ(::mkfifo(big.c_str(), 0600), 0);
    const int writer = ::open(big.c_str(), O_RDWR | O_NONBLOCK);  // does not wait for a reader
    ASSERT_GE(writer, 0);
    // Port 1 has no server, so no download here could succeed; the Code makes the need test read
    // big.pak's content.
    Item("http://127.0.0.1:1/big.pak", "big.pak", "").Code = "900150983cd24fb0d6963f7d28e17f72";
    Item("http://127.0.0.1:1/next.pak", "next.pak", "");

    std::atomic<bool> cancel{false};
    // The same flag goes to the services and to the manager, so setting it stops both the read and
    // the run.
    platform::CurlToolServices services("CP936", &cancel);
    TUpdateManager manager(info_, services);
    manager.HomePath = (folder_ / "home").string();
    manager.Cancel = &cancel;
    std::vector<std::string> lines;
    manager.OnPrint = [&](const TUpdateItem&, const std::string& text) { lines.push_back(text); };
    // The run goes on another thread so this one can keep feeding the pipe.
    auto run =
        std::async(std::launch::async, [&] { return manager.DownloadBy(TutDownType::dtSystem); });

    // Feeds the pipe until the run ends or 20 s have passed; the flag is set once 1 MB is read.
    const std::string chunk(4096, 'x');
    std::size_t fed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        // When the pipe is full the non-blocking write fails, and the loop waits 1 ms instead of
        // spinning.
        if (::write(writer, chunk.data(), chunk.size()) > 0)
            fed += chunk.size();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // 1u << 20 is 1048576 bytes, reached after 256 chunks of 4096.
        if (fed >= (1u << 20))
            cancel = true;
    }
    const bool ended = run.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    ::close(writer);  // a run still reading ends now (and the test with it)
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.get(), 2);  // both items left as they were
    // Only big.pak's check is printed: the run ends inside it and never reaches next.pak.
    EXPECT_EQ(lines, std::vector<std::string>{"正在检查：big.pak"});
}

}  // namespace
}  // namespace launcher::update
