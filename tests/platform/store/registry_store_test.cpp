// The registry-like INI store and the user's folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/store/registry_store.hpp"
#include "platform/store/user_dirs.hpp"

using namespace launcher;
using launch::RegistryKind;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, empty before and removed after; the store's file lies in a sub
// folder that does not exist when the test starts.
class RegistryStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::remove_all(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
    // One folder per test: ctest runs the tests of this fixture side by side.
    fs::path dir_ = fs::path(testing::TempDir()) /
                    ("registry_store_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Built when the fixture is constructed, before SetUp clears dir_, so it cannot rely on its
    // file existing then; the first write succeeds with the sub folder absent.
    store::IniRegistryStore store_{dir_ / "sub" / "registry.ini"};
};

TEST_F(RegistryStoreTest, ValuesRoundTripPerChannel) {
    const std::string key(launch::kExePathKey);
    EXPECT_FALSE(store_.ReadRegistryValue(RegistryKind::kText, key, "Path3"));
    ASSERT_TRUE(store_.WriteRegistryValue(RegistryKind::kText, key, "Path3", "/games/客户端 3/"));
    ASSERT_TRUE(store_.WriteRegistryValue(RegistryKind::kText, key, "Path7", "  /games/7/  "));
    EXPECT_EQ(store_.ReadRegistryValue(RegistryKind::kText, key, "Path3"), "/games/客户端 3/");
    // Surrounding spaces are dropped on read and the value name matches regardless of case:
    // "path7" finds "Path7" and gives "/games/7/".
    EXPECT_EQ(store_.ReadRegistryValue(RegistryKind::kText, key, "path7"), "/games/7/");
    ASSERT_TRUE(store_.WriteRegistryValue(RegistryKind::kText, key, "Path3", "/other/"));
    EXPECT_EQ(store_.ReadRegistryValue(RegistryKind::kText, key, "Path3"), "/other/");
    // A second store on the same file sees the values, so writes reach the disk.
    EXPECT_EQ(store::IniRegistryStore(dir_ / "sub" / "registry.ini")
                  .ReadRegistryValue(RegistryKind::kText, key, "Path7"),
              "/games/7/");
}

TEST_F(RegistryStoreTest, IntegersAndValuesThatCannotBeStored) {
    EXPECT_TRUE(store_.WriteRegistryValue(RegistryKind::kInteger, "\\K", "N", "-42"));
    EXPECT_EQ(store_.ReadRegistryValue(RegistryKind::kInteger, "\\K", "N"), "-42");
    // Integer values take a signed decimal such as "-42"; "4x" is refused.
    EXPECT_FALSE(store_.WriteRegistryValue(RegistryKind::kInteger, "\\K", "N", "4x"));
    // Text holding a line break is refused, here one that would start an [other] section line.
    EXPECT_FALSE(store_.WriteRegistryValue(RegistryKind::kText, "\\K", "T", "a\n[other]"));
    store_.WriteRegistryValue(RegistryKind::kText, "\\K", "T", "text");
    // A text value is not read back as an integer.
    EXPECT_FALSE(store_.ReadRegistryValue(RegistryKind::kInteger, "\\K", "T"));

    // A folder that cannot be created: nothing stored, nothing read.
    fs::create_directories(dir_);
    // A plain file stands where the store's folder should be, so that folder cannot be created.
    std::ofstream(dir_ / "file") << "x";
    store::IniRegistryStore blocked(dir_ / "file" / "registry.ini");
    EXPECT_FALSE(blocked.WriteRegistryValue(RegistryKind::kText, "\\K", "T", "v"));
    EXPECT_FALSE(blocked.ReadRegistryValue(RegistryKind::kText, "\\K", "T"));
}

TEST(UserDirs, ConfigAndDesktopFolders) {
    const fs::path config = fs::path(testing::TempDir()) / "xdg_config";
    fs::remove_all(config);
    fs::create_directories(config);
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // An absolute XDG_CONFIG_HOME is used as the config folder; a relative one is ignored in
    // favour of HOME's .config.
    EXPECT_EQ(store::ConfigFolder(), config);
    EXPECT_EQ(store::DesktopFolder(), "/home/player/Desktop");
    EXPECT_EQ(store::IniRegistryStore::DefaultFile(), config / "vesk-launcher" / "registry.ini");
    // Once user-dirs.dirs in the config folder names a desktop, comment lines are skipped, the
    // quotes dropped and $HOME replaced; before that the desktop is HOME's Desktop.
    std::ofstream(config / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n";
    EXPECT_EQ(store::DesktopFolder(), "/home/player/桌面");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(store::ConfigFolder(), "/home/player/.config");
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(config);
}

}  // namespace
