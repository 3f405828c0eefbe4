// Client directory rules on temporary folders, with version texts and registry values faked.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "core/launch/client_dir.hpp"
#include "core/launch/client_location.hpp"
#include "core/launch/desktop_shortcut.hpp"

using namespace launcher::launch;
namespace fs = std::filesystem;

namespace {

// Version texts by file content: a file whose content is "launcher 1.0.0.6" describes itself
// as the launcher of that version, "game" as the game module.
class ContentVersions : public IFileVersions {
  public:
    std::string FileVersion(const fs::path& file) const override {
        const std::string text = Read(file);
        return text.rfind("launcher ", 0) == 0 ? text.substr(9) : "";
    }
    // Any "launcher " file carries the launcher description, and a file holding exactly "game"
    // carries the game description. Each test can thus choose, by content alone, which files look
    // like the launcher or the game module.
    std::string FileDescription(const fs::path& file) const override {
        const std::string text = Read(file);
        if (text.rfind("launcher ", 0) == 0)
            return std::string(kLauncherDescription);
        return text == "game" ? std::string(kGameDescription) : "";
    }
    // Reads the whole file as bytes. A missing file reads as an empty string. The tests also use
    // it to check contents.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// Registry fake keyed by "key|name"; RegistryKind is ignored. Reads are counted so a test can show
// the registry was never consulted. Clearing writable makes every write fail.
class MapRegistry : public IRegistryStore {
  public:
    std::optional<std::string> ReadRegistryValue(RegistryKind, std::string_view key,
                                                 std::string_view name) const override {
        ++reads;
        const auto it = values.find(std::string(key) + "|" + std::string(name));
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool WriteRegistryValue(RegistryKind, std::string_view key, std::string_view name,
                            std::string_view text) override {
        if (!writable)
            return false;
        values[std::string(key) + "|" + std::string(name)] = text;
        return true;
    }
    std::map<std::string, std::string> values;
    bool writable = true;
    // Mutable so the const read can count.
    mutable int reads = 0;
};

// Creates the parent folders first so any path can be written. The stream is a temporary, closed
// at the end of the statement.
void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

class ClientLocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per test: ctest runs the tests of this fixture side by side.
        root_ = fs::path(testing::TempDir()) /
                ("client_location_" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        launcher_ = root_ / "bin" / "run.exe";
        // Clears anything left by an earlier run before writing the launcher.
        fs::remove_all(root_);
        Write(launcher_, "launcher 1.0.0.6");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Channel 7 and app name "MyLogin" by default. The app name becomes the launcher copy's file
    // name, <app>.exe, in the client folder.
    ClientLocation Locate(std::int32_t channel = 7, std::string app = "MyLogin") {
        return LocateGameClient({launcher_, app, channel}, registry_, versions_);
    }
    // Reads the folder stored for a channel, name "Path<channel>" under kExePathKey. A missing
    // value reads as empty because map operator[] inserts one.
    std::string Stored(int channel) {
        return registry_.values[std::string(kExePathKey) + "|Path" + std::to_string(channel)];
    }

    fs::path root_;
    fs::path launcher_;
    MapRegistry registry_;
    ContentVersions versions_;
};

// The mod_launcher and mod_tarn folders plus a libcocos2d.dll file mark the launcher's own folder
// as a client. It is used as is, with a trailing separator, and there is no registry read and no
// copy.
TEST_F(ClientLocationTest, LauncherInsideAClientDirectoryStaysThere) {
    fs::create_directories(root_ / "bin" / "mod_launcher");
    fs::create_directories(root_ / "bin" / "mod_tarn");
    Write(root_ / "bin" / "libcocos2d.dll", "");
    const ClientLocation location = Locate();
    EXPECT_EQ(location.MirPath, root_ / "bin" / "");
    EXPECT_EQ(location.Copy, LauncherCopy::kRunsInside);
    EXPECT_EQ(registry_.reads, 0);
    EXPECT_FALSE(fs::exists(root_ / "bin" / "MyLogin.exe"));
}

// With no markers and nothing stored, channel 7 gets bin/GameClient7/. It is created, written to
// the registry and given a copy of the running launcher as MyLogin.exe. The Launcher fields
// describe the running file.
TEST_F(ClientLocationTest, FirstRunCreatesStoresAndFillsTheDefaultDirectory) {
    const ClientLocation location = Locate(7);
    const fs::path expected = root_ / "bin" / "GameClient7" / "";
    EXPECT_EQ(location.MirPath, expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_TRUE(location.UsedDefaultDir && location.StoredDefaultDir);
    EXPECT_EQ(Stored(7), expected.string());
    EXPECT_EQ(location.Copy, LauncherCopy::kCopied);
    EXPECT_EQ(ContentVersions::Read(expected / "MyLogin.exe"), "launcher 1.0.0.6");
    EXPECT_EQ(location.Launcher.FileName, "run.exe");
    EXPECT_EQ(location.Launcher.Version, "1.0.0.6");
}

// A stored folder that exists wins. Once it is deleted, the default folder replaces it and is
// stored again. With a read-only registry the failed write shows as StoredDefaultDir false.
TEST_F(ClientLocationTest, StoredDirectoryIsUsedAndAVanishedOneReplaced) {
    fs::create_directories(root_ / "elsewhere");
    registry_.values[std::string(kExePathKey) + "|Path3"] = (root_ / "elsewhere").string();
    EXPECT_EQ(Locate(3).MirPath, root_ / "elsewhere" / "");
    fs::remove_all(root_ / "elsewhere");
    EXPECT_EQ(Locate(3).MirPath, root_ / "bin" / "GameClient3" / "");
    EXPECT_EQ(Stored(3), (root_ / "bin" / "GameClient3" / "").string());
    registry_.writable = false;
    EXPECT_FALSE(Locate(4).StoredDefaultDir);
}

TEST_F(ClientLocationTest, LauncherCopyFollowsDescriptionAndVersion) {
    struct Case {
        std::string existing;
        LauncherCopy expected;
    };
    const Case cases[] = {
        {"launcher 1.0.0.5", LauncherCopy::kCopied}, {"launcher 1.0.0.6", LauncherCopy::kKept},
        {"launcher 1.0.6", LauncherCopy::kKept},     {"launcher 1.0.0.7", LauncherCopy::kKept},
        {"something else", LauncherCopy::kCopied},
    };
    const fs::path target = root_ / "bin" / "GameClient7" / "MyLogin.exe";
    for (const Case& c : cases) {
        Write(target, c.existing);
        EXPECT_EQ(Locate().Copy, c.expected) << c.existing;
        const bool replaced = c.expected == LauncherCopy::kCopied;
        EXPECT_EQ(ContentVersions::Read(target), replaced ? "launcher 1.0.0.6" : c.existing);
    }
    // An app name with a path part cannot be used as a file name in the client folder, so nothing
    // is copied.
    EXPECT_EQ(Locate(7, "../escape").Copy, LauncherCopy::kUnsafeName);

    // A launcher named "Game" in any letter case would overwrite the client's main program.
    const fs::path game = target.parent_path() / "Game.exe";
    Write(game, "game");
    // The comparison ignores letter case: both spellings are refused and Game.exe keeps its
    // content. "Game2" is an ordinary name and is copied.
    for (const char* name : {"Game", "gAME"}) {
        EXPECT_EQ(Locate(7, name).Copy, LauncherCopy::kUnsafeName) << name;
        EXPECT_EQ(ContentVersions::Read(game), "game") << name;
    }
    EXPECT_EQ(Locate(7, "Game2").Copy, LauncherCopy::kCopied);
}

// Game.exe is replaced only from an .exe described as the game module, so a stub and an unrelated
// tool change nothing. The upper-case "mir2.EXE" is found, copied over Game.exe and reported as
// the source. The next call then finds Game.exe already present.
TEST_F(ClientLocationTest, GameExeIsRestoredFromTheGameModule) {
    const fs::path client = root_ / "bin" / "GameClient7";
    Write(client / "Game.exe", "an old stub");
    Write(client / "tool.exe", "not the game");
    EXPECT_EQ(Locate().GameExe, GameExeRestore::kNotRestored);
    EXPECT_EQ(ContentVersions::Read(client / "Game.exe"), "an old stub");

    Write(client / "mir2.EXE", "game");
    const ClientLocation location = Locate();
    EXPECT_EQ(location.GameExe, GameExeRestore::kRestored);
    EXPECT_EQ(location.GameExeSource, client / "mir2.EXE");
    EXPECT_EQ(ContentVersions::Read(client / "Game.exe"), "game");
    EXPECT_EQ(Locate().GameExe, GameExeRestore::kPresent);
}

TEST(ClientDir, CompareVersion) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.0.0.6", "1.0.0.5", 1},
        {"1.0.0.5", "1.0.0.6", -1},
        {"1.0.0.6", "1.0.0.6", 0},
        {"1.0.0.6", "1.0.6", -2},
        {"1.10", "1.9", 1},
        {"1.x", "1.0", -1},
        {"1.x", "1.-1", 0},
        {"", "", 0},
        {"2", "", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersion(c.a, c.b), c.expected) << c.a << " " << c.b;
}

// All three markers are needed, and libcocos2d.dll must be a file, not a folder. ListFiles matches
// "*.exe" without regard to case, skips folders and names like "c.exe.txt", and gives an empty
// list for a missing folder. The result is sorted before comparing, so its order is not checked.
TEST(ClientDir, MarkersAndFileList) {
    const fs::path dir = fs::path(testing::TempDir()) / "client_dir";
    fs::remove_all(dir);
    fs::create_directories(dir / "mod_launcher");
    fs::create_directories(dir / "mod_tarn");
    EXPECT_FALSE(IsGameClientDir(dir));
    fs::create_directories(dir / "libcocos2d.dll");  // a folder is not the library
    EXPECT_FALSE(IsGameClientDir(dir));
    fs::remove(dir / "libcocos2d.dll");
    Write(dir / "libcocos2d.dll", "");
    EXPECT_TRUE(IsGameClientDir(dir));

    Write(dir / "a.exe", "");
    Write(dir / "B.EXE", "");
    Write(dir / "c.exe.txt", "");
    fs::create_directories(dir / "d.exe");
    auto files = ListFiles(dir, "*.exe");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<fs::path>{dir / "B.EXE", dir / "a.exe"}));
    EXPECT_TRUE(ListFiles(dir / "missing", "*.exe").empty());
    fs::remove_all(dir);
}

// The entry quotes the target in Exec, gives its folder as Path and uses the name as given. An
// existing .desktop file is never overwritten, and a name with a slash is refused. A missing
// desktop folder is created with its parents, while a path that is a file yields kFailed.
TEST(DesktopShortcut, CreatedOnceAndNeverReplaced) {
    const fs::path desktop = fs::path(testing::TempDir()) / "desktop";
    fs::remove_all(desktop);
    fs::create_directories(desktop);
    const fs::path target = "/opt/my games/Login.exe";
    EXPECT_EQ(CreateDesktopShortcut(desktop, target, "传奇"), ShortcutResult::kCreated);
    const std::string entry = ContentVersions::Read(desktop / "传奇.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/my games/Login.exe\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Path=/opt/my games\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Name=传奇\n"), std::string::npos) << entry;

    Write(desktop / "传奇.desktop", "points elsewhere");
    EXPECT_EQ(CreateDesktopShortcut(desktop, target, "传奇"), ShortcutResult::kExists);
    EXPECT_EQ(ContentVersions::Read(desktop / "传奇.desktop"), "points elsewhere");

    EXPECT_EQ(CreateDesktopShortcut(desktop, target, "a/b"), ShortcutResult::kUnsafeName);
    // A new account's desktop folder does not exist yet: it is made.
    EXPECT_EQ(CreateDesktopShortcut(desktop / "new" / "桌面", target, "x"),
              ShortcutResult::kCreated);
    EXPECT_TRUE(fs::exists(desktop / "new" / "桌面" / "x.desktop"));
    // A file where the folder should be: nothing can be written.
    Write(desktop / "file", "");
    EXPECT_EQ(CreateDesktopShortcut(desktop / "file", target, "x"), ShortcutResult::kFailed);
    fs::remove_all(desktop);
}

// With an icon, the picture bytes are written to <icon folder>/<name>.png and the Icon line points
// there. Both the icon and desktop folders are created as needed.
TEST(DesktopShortcut, CarriesTheLauncherIcon) {
    const fs::path dir = fs::path(testing::TempDir()) / "shortcut_icon";
    fs::remove_all(dir);
    const DesktopIcon icon{dir / "icons", "\x89PNG picture"};
    EXPECT_EQ(CreateDesktopShortcut(dir / "desktop", "/opt/Login.exe", "传奇", &icon),
              ShortcutResult::kCreated);
    const std::string entry = ContentVersions::Read(dir / "desktop" / "传奇.desktop");
    EXPECT_NE(entry.find("Icon=" + (dir / "icons" / "传奇.png").string() + "\n"), std::string::npos)
        << entry;
    EXPECT_EQ(ContentVersions::Read(dir / "icons" / "传奇.png"), "\x89PNG picture");
    fs::remove_all(dir);
}

// The first existing file of the named path and then the client copy is chosen. Otherwise the
// running file is used, even though it does not exist here.
TEST(DesktopShortcut, TargetIsALauncherFileThatExists) {
    const fs::path dir = fs::path(testing::TempDir()) / "shortcut_target";
    fs::remove_all(dir);
    const fs::path named = dir / "home" / "MirLauncher.exe";
    const fs::path copy = dir / "client" / "MirLauncher.exe";
    const fs::path running = dir / "home" / "downloaded-launcher";
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "client");
    EXPECT_EQ(ShortcutTarget(named, copy, running), running);
    Write(copy, "copy");
    EXPECT_EQ(ShortcutTarget(named, copy, running), copy);
    Write(named, "named");
    EXPECT_EQ(ShortcutTarget(named, copy, running), named);
    fs::remove_all(dir);
}

// Newlines in the name become the two characters \n, so no new key line can start. In Exec the
// path is quoted, '$' and '"' are each preceded by two backslashes, and '%' is doubled.
TEST(DesktopShortcut, OutsideTextCannotAddKeys) {
    const std::string entry = DesktopEntryText("/x/$HOME \"q\"/a%b.exe", "T\nExec=evil");
    EXPECT_NE(entry.find("Name=T\\nExec=evil\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec=\"/x/\\\\$HOME \\\\\"q\\\\\"/a%%b.exe\"\n"), std::string::npos)
        << entry;
}

}  // namespace
