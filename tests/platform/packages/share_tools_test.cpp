// The share-page and album tools against fake service pages hosted by launcherctl serve on
// 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "core/update/album_picture.hpp"
#include "core/update/update_manager.hpp"
#include "platform/packages/tool_services.hpp"
#include "support/read_file.hpp"
#include "support/serve_process.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;
using catalogue::TupDownKind;
using catalogue::TutDownType;
using testing::ReadAll;

// Each test gets its own folder: root is served over HTTP, home is the install target and tmp
// becomes TMPDIR, so a test can check that nothing temporary is left behind.
class ShareTools : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The pid and the test name keep parallel runs and separate tests out of each other's
        // folders.
        folder_ = fs::path(::testing::TempDir()) /
                  ("share_" + std::to_string(::getpid()) + "_" + info->name());
        // Clears anything left by an earlier run that stopped before TearDown.
        fs::remove_all(folder_);
        for (const char* sub : {"root", "home", "tmp"})
            fs::create_directories(folder_ / sub);
        ::chmod((folder_ / "tmp").c_str(), 0700);
        ::setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
        // Port 0 lets the server pick a free port, which ListeningPort reads back; host_ then
        // carries it into every URL.
        http_ = std::make_unique<testing::ServeProcess>(
            LAUNCHERCTL, std::vector<std::string>{"serve", "--http", "127.0.0.1:0", "--root",
                                                  (folder_ / "root").string()});
        host_ = "127.0.0.1:" + std::to_string(testing::ListeningPort(*http_));
    }
    void TearDown() override {
        // The server is stopped before its root folder is removed below.
        http_.reset();
        ::unsetenv("TMPDIR");
        fs::remove_all(folder_);
    }

    void Serve(const std::string& path, const std::string& content) {
        fs::create_directories((folder_ / "root" / path).parent_path());
        std::ofstream(folder_ / "root" / path, std::ios::binary) << content;
    }
    void ServePicture(const std::string& path, const std::string& payload, int width) {
        const std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
        // EncodePicture packs the payload into picture bytes width pixels wide, and those bytes
        // are served as the file.
        const auto bmp = EncodePicture(bytes, width);
        Serve(path, std::string(bmp.begin(), bmp.end()));
    }
    std::string Url(const std::string& path) const { return "http://" + host_ + "/" + path; }
    // The served address with its slashes escaped as the pages write them.
    std::string Escaped(const std::string& path, const std::string& slash = "\\/") const {
        std::string out;
        for (const char c : Url(path))
            out += c == '/' ? slash : std::string(1, c);
        return out;
    }
    // Items run in the order they are added, as the expected lines of each test show.
    void Item(const std::string& page, const std::string& file, TupDownKind kind) {
        catalogue::TUpdateItem& item = info_.UpdateItems().Add();
        item.Url = Url(page);
        item.FileName = file;
        item.DownKind = kind;
    }
    std::vector<std::string> Run(std::vector<std::pair<int, int>>* progress = nullptr) {
        // host_ is passed twice in the last argument; the tests below rely on the second-step
        // pages, share/downloadfile and picture/detail, being fetched from this same local server.
        platform::CurlToolServices services("CP936", nullptr, {}, {host_, host_});
        TUpdateManager manager(info_, services);
        manager.HomePath = (folder_ / "home").string();
        std::vector<std::string> lines;
        // Every printed line is kept in order, so a test can compare the whole run at once.
        manager.OnPrint = [&](const TUpdateItem&, const std::string& text) {
            lines.push_back(text);
        };
        manager.OnProgress = [&](const TUpdateItem&, std::int32_t all, std::int32_t pos) {
            if (progress)
                progress->emplace_back(all, pos);
        };
        manager.DownloadBy(TutDownType::dtSystem);
        return lines;
    }

    fs::path folder_;
    std::unique_ptr<testing::ServeProcess> http_;
    std::string host_;
    catalogue::TServerInfo info_;
};

TEST_F(ShareTools, NetDiskPagesResolveToTheFile) {
    Serve("files/b.bin", "baidu file");
    Serve("files/c.bin", "360 file");
    // The baidu page carries its JSON inside a quoted string, so the quotes arrive escaped and
    // each slash of the dlink arrives as two backslashes and a slash.
    Serve("baidu/ok.html", R"(yunData.setData({\"dlink\":\")" + Escaped("files/b.bin", "\\\\/") +
                               R"(\",\"x\":1});)");
    // The 360 page gives only surl and nid; the file address comes from the JSON served at
    // share/downloadfile, where errno 0 goes with a usable downloadurl.
    Serve("360/ok.html", "var s = { surl : 'q Z', nid : '77', };");
    Serve("share/downloadfile",
          R"({"errno":0,"data":{"downloadurl":")" + Escaped("files/c.bin") + R"("}})");
    // The four items after the two good ones each fail in a different way: no dlink at all, a
    // dlink with an ftp scheme, a surl without nid, and a page that is not served.
    Serve("baidu/none.html", "no link here");
    Serve("baidu/ftp.html", R"(\"dlink\":\"ftp:\\/\\/127.0.0.1\\/b.bin\")");
    Serve("360/none.html", "surl : 'q', only");
    Item("baidu/ok.html", "b.bin", TupDownKind::dkBAIDUNetDisk);
    Item("360/ok.html", "c.bin", TupDownKind::dt360NetDisk);
    Item("baidu/none.html", "n1.bin", TupDownKind::dkBAIDUNetDisk);
    Item("baidu/ftp.html", "n2.bin", TupDownKind::dkBAIDUNetDisk);
    Item("360/none.html", "n3.bin", TupDownKind::dt360NetDisk);
    Item("missing.html", "n4.bin", TupDownKind::dt360NetDisk);

    EXPECT_EQ(Run(),
              (std::vector<std::string>{
                  "正在检查：b.bin", "正在更新：b.bin",  "更新完成：b.bin",  "正在检查：c.bin",
                  "正在更新：c.bin", "更新完成：c.bin",  "正在检查：n1.bin", "正在更新：n1.bin",
                  "n1.bin下载失败",  "更新失败：n1.bin", "正在检查：n2.bin", "正在更新：n2.bin",
                  "n2.bin下载失败",  "更新失败：n2.bin", "正在检查：n3.bin", "正在更新：n3.bin",
                  "n3.bin下载失败",  "更新失败：n3.bin", "正在检查：n4.bin", "正在更新：n4.bin",
                  "n4.bin下载失败",  "更新失败：n4.bin"}));
    EXPECT_EQ(ReadAll(folder_ / "home/b.bin"), "baidu file");
    EXPECT_EQ(ReadAll(folder_ / "home/c.bin"), "360 file");
    for (const char* name : {"n1.bin", "n2.bin", "n3.bin", "n4.bin"})
        EXPECT_FALSE(fs::exists(folder_ / "home" / name)) << name;
    // Failed downloads leave nothing in tmp either.
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

TEST_F(ShareTools, AlbumJoinsPicturesInNameOrder) {
    const std::string first(40, 'a');
    ServePicture("pics/p1.bmp", first, 4);  // several rows
    ServePicture("pics/p2.bmp", "", 3);     // stored length 0
    ServePicture("pics/p3.bmp", "tail", 8);
    // picSign names the detail page, picture/detail/sig 1, whose list gives the pictures in the
    // order c, A, b.
    Serve("album/ok.html", "var a = { picSign: 'sig 1', id: 2 };");
    Serve("picture/detail/sig 1",
          R"({"list":[{"picture_name":"c","img_src_ac":")" + Escaped("pics/p3.bmp") +
              R"("},{"picture_name":"A","img_src_ac":")" + Escaped("pics/p1.bmp") +
              R"("},{"picture_name":"b","img_src_ac":")" + Escaped("pics/p2.bmp") + R"("}]})");
    Serve("pics/bad.bmp", "not a picture");
    Serve("album/bad.html", "picSign: 'bad'");
    // The bad album's detail is a single object instead of a list and points at a file that is no
    // picture, so the item fails.
    Serve("picture/detail/bad",
          R"({"picture_name":"x","img_src_ac":")" + Escaped("pics/bad.bmp") + R"("})");
    Serve("album/nosign.html", "no sign");
    Item("album/ok.html", "album.bin", TupDownKind::dkAlbum);
    Item("album/bad.html", "bad.bin", TupDownKind::dkAlbum);
    Item("album/nosign.html", "nosign.bin", TupDownKind::dkAlbum);

    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(Run(&progress),
              (std::vector<std::string>{
                  "正在检查：album.bin", "正在更新：album.bin", "更新完成：album.bin",
                  "正在检查：bad.bin", "正在更新：bad.bin", "更新失败：bad.bin",
                  "正在检查：nosign.bin", "正在更新：nosign.bin", "更新失败：nosign.bin"}));
    // The pictures are joined by picture_name, A then b then c: p1's 40 bytes, p2's empty payload
    // and p3's "tail" give first + "tail".
    EXPECT_EQ(ReadAll(folder_ / "home/album.bin"), first + "tail");
    EXPECT_FALSE(fs::exists(folder_ / "home/bad.bin"));
    // There is one progress call per picture of the good album, each with the total of three; the
    // failing albums add none.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {3, 3}}));
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

}  // namespace
}  // namespace launcher::update
