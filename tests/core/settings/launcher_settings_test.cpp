#include "core/settings/launcher_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/common/error.hpp"
#include "core/common/replace_file.hpp"
#include "core/settings/resolution_list.hpp"
#include "core/text/encoding.hpp"

namespace launcher::settings {
namespace {

namespace fs = std::filesystem;
constexpr char kCodepage[] = "CP936";
constexpr char kTitle[] = "热血传奇";

// Plain files, as they are on disk: which files may be trusted is not decided here.
class PlainFiles : public SettingsFileAccess {
  public:
    std::optional<std::string> Read(const std::string& path) override {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return std::nullopt;
        return std::string{std::istreambuf_iterator<char>(file), {}};
    }
    bool Write(const std::string& path, std::string_view bytes) override {
        try {
            ReplaceFile(path, {bytes});
        } catch (const IoError&) {
            return false;
        }
        return true;
    }
};

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() /
            ("settings_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        path_ = GetSettingsFileName(Folder(), kTitle);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Folder() const { return folder_.string() + "/"; }
    void Put(std::string_view utf8) const {
        std::ofstream(path_, std::ios::binary) << text::Utf8ToAnsi(utf8, kCodepage);
    }
    std::string Content() const {
        std::ifstream file(path_, std::ios::binary);
        return text::AnsiToUtf8(std::string{std::istreambuf_iterator<char>(file), {}}, kCodepage);
    }
    SettingsValues Load() const {
        SettingsValues values;
        LoadSettings(values, Folder(), kTitle, kCodepage, files_);
        return values;
    }

    fs::path folder_;
    std::string path_;
    mutable PlainFiles files_;
};

TEST(SettingsFileName, SeparatorStandsTwiceBeforeTheTitle) {
    EXPECT_EQ(GetSettingsFileName("/tmp/", "传奇"), "/tmp//传奇.ini");
    EXPECT_EQ(GetSettingsFileName("/tmp", "传奇"), "/tmp//传奇.ini");
    EXPECT_EQ(GetSettingsFileName("/tmp/", "a/../b\\c"), "/tmp//a_.._b_c.ini");
}

TEST_F(SettingsFile, MissingFileKeepsTheValues) {
    SettingsValues values;
    values.account = "kept";
    values.full_screen = false;
    EXPECT_FALSE(LoadSettings(values, Folder(), kTitle, kCodepage, files_));
    EXPECT_EQ(values.account, "kept");
    EXPECT_FALSE(values.full_screen);
    EXPECT_EQ(values.settings_file_path, path_);
}

TEST_F(SettingsFile, ClientSectionWithDefaultsForBadKeys) {
    Put("[client]\naccount = 张三\nsid=12\nRESOLUTION=3\nFullScreen=0\nWaitVBlank=x\n");
    const SettingsValues values = Load();
    EXPECT_EQ(values.account, "张三");
    EXPECT_EQ(values.CurServerID, 12);
    EXPECT_EQ(values.resolution_index, 3);
    EXPECT_FALSE(values.full_screen);
    EXPECT_TRUE(values.wait_vblank);  // not an integer: the default
}

TEST_F(SettingsFile, OlderSectionUntilClientHoldsAResolution) {
    Put("[客户端]\n默认账号=李四\n默认服务器=5\n分辨率=2\n窗口化=1\n垂直同步=0\n"
        "[Client]\nAccount=ignored\nResolution=\n");
    SettingsValues values = Load();
    EXPECT_EQ(values.account, "李四");
    EXPECT_EQ(values.CurServerID, 5);
    EXPECT_EQ(values.resolution_index, 2);
    EXPECT_TRUE(values.full_screen);  // "窗口化" = 1 is read directly, not inverted
    EXPECT_FALSE(values.wait_vblank);

    values.account = "王五";
    ASSERT_TRUE(SaveSettings(values, kCodepage, files_));
    const std::string saved = Content();
    EXPECT_NE(saved.find("[客户端]\r\n默认账号=李四\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[Client]\r\nAccount=王五\r\nResolution=2\r\nSID=5\r\nFullScreen=1\r\n"
                         "WaitVBlank=0\r\n"),
              std::string::npos)
        << saved;

    // From now on "Client" is read, even when the older section changes.
    std::string changed = saved;
    changed.replace(changed.find("李四"), std::string_view("李四").size(), "赵六");
    Put(changed);
    EXPECT_EQ(Load().account, "王五");
}

TEST_F(SettingsFile, OutOfRangeResolutionIsStoredAsTheDefault) {
    for (const char* stored : {"10", "-1"}) {
        Put(std::string("[Client]\nResolution=") + stored + "\n");
        SettingsValues values = Load();
        EXPECT_EQ(LoadResolutionList(values), 8) << stored;
        EXPECT_EQ(values.g_sResolution, "1024x768");
        ASSERT_TRUE(SaveSettings(values, kCodepage, files_));
        EXPECT_EQ(Load().resolution_index, 8) << stored;
    }
}

TEST_F(SettingsFile, ChangedResolutionAndChineseAccountRoundTrip) {
    SettingsValues values = Load();  // no file yet: the first save creates it
    ResolutionComboboxChange(values, kResolutionList[4]);
    values.account = "玩家一号";
    values.CurServerID = 7;
    ASSERT_TRUE(SaveSettings(values, kCodepage, files_));

    std::ifstream file(path_, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(raw.find(text::Utf8ToAnsi("Account=玩家一号\r\n", kCodepage)), std::string::npos);

    const SettingsValues loaded = Load();
    EXPECT_EQ(loaded.account, "玩家一号");
    EXPECT_EQ(loaded.CurServerID, 7);
    EXPECT_EQ(loaded.resolution_index, 4);
    EXPECT_EQ(values.g_sResolution, "1366x768");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

// The limit lives in a section of the launcher's own: a file without one gets none until the
// player sets a limit, and nonsense reads as no limit.
TEST_F(SettingsFile, DownloadLimitRoundTripsInItsOwnSection) {
    SettingsValues values = Load();
    ASSERT_TRUE(SaveSettings(values, kCodepage, files_));
    EXPECT_EQ(Content().find("Launcher"), std::string::npos);

    values.download_limit_kb = 512;
    ASSERT_TRUE(SaveSettings(values, kCodepage, files_));
    EXPECT_NE(Content().find("[Launcher]\r\nDownloadLimit=512\r\n"), std::string::npos);
    EXPECT_EQ(Load().download_limit_kb, 512);
    values.download_limit_kb = 0;  // lifted: stored as such
    ASSERT_TRUE(SaveSettings(values, kCodepage, files_));
    EXPECT_NE(Content().find("DownloadLimit=0"), std::string::npos);

    for (const char* stored : {"-5", "2000000", "fast"}) {
        Put(std::string("[Launcher]\r\nDownloadLimit=") + stored + "\r\n");
        EXPECT_EQ(Load().download_limit_kb, 0) << stored;
    }
}

// The player writes the proxy; the launcher reads it and keeps the line when it saves.
TEST_F(SettingsFile, TheProxyIsReadAndKeptAsThePlayerWroteIt) {
    EXPECT_EQ(Load().proxy, "");
    Put("[Launcher]\r\nProxy = http://user:pw@proxy.example:3128\r\n");
    SettingsValues values = Load();
    EXPECT_EQ(values.proxy, "http://user:pw@proxy.example:3128");
    values.download_limit_kb = 64;
    ASSERT_TRUE(SaveSettings(values, kCodepage, files_));
    EXPECT_NE(Content().find("Proxy = http://user:pw@proxy.example:3128\r\n"), std::string::npos);
    EXPECT_EQ(Load().proxy, "http://user:pw@proxy.example:3128");
}

TEST_F(SettingsFile, SaveWithoutPathOrIntoAMissingFolderFails) {
    SettingsValues values;
    EXPECT_FALSE(SaveSettings(values, kCodepage, files_));
    values.settings_file_path = (folder_ / "no-such-folder" / "x.ini").string();
    EXPECT_FALSE(SaveSettings(values, kCodepage, files_));
}

// One choice gives the text for env.json and the size for the game's parameter record.
TEST(ResolutionList, TheChoiceSetsTextAndSizeTogether) {
    const struct {
        int stored, chosen;
        const char* text;
        std::int32_t width, height;
    } cases[] = {
        {0, 0, "1920x1080", 1920, 1080},
        {4, 4, "1366x768", 1366, 768},
        {9, 9, "800x600", 800, 600},
        {10, 8, "1024x768", 1024, 768},  // outside the list: the default
        {-1, 8, "1024x768", 1024, 768},
    };
    for (const auto& c : cases) {
        SettingsValues values;
        values.screen_width = 1, values.screen_height = 1;
        values.resolution_index = c.stored;
        EXPECT_EQ(LoadResolutionList(values), c.chosen);
        EXPECT_EQ(values.resolution_index, c.chosen);
        EXPECT_EQ(values.g_sResolution, c.text) << c.stored;
        EXPECT_EQ(values.screen_width, c.width) << c.stored;
        EXPECT_EQ(values.screen_height, c.height) << c.stored;
    }
}

TEST(ResolutionList, ABoxSelectionOutsideTheListChangesNothing) {
    SettingsValues values;
    ResolutionComboboxChange(values, "1280x800");
    EXPECT_EQ(values.resolution_index, 5);
    EXPECT_EQ(values.screen_width, 1280);
    for (const char* text : {"", "1280x720", "1024x768 "}) {
        ResolutionComboboxChange(values, text);
        EXPECT_EQ(values.resolution_index, 5) << text;
        EXPECT_EQ(values.g_sResolution, "1280x800") << text;
    }
}

}  // namespace
}  // namespace launcher::settings
