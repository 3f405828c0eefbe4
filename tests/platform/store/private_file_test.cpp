// The user's private folder and the settings file read and written under its rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/store/private_file.hpp"
#include "platform/store/user_temp.hpp"

using namespace launcher;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own, named after the test and open only to its owner, and
// removes it afterwards.
class PrivateFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::permissions(dir_, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Folder(const std::string& name, fs::perms perms) const {
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        fs::permissions(folder, perms);
        return folder;
    }
    static std::string Content(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    // symlink_status reports a link's own mode rather than its target's, and the mask keeps only
    // the read, write and execute bits.
    static fs::perms Mode(const fs::path& path) {
        return fs::symlink_status(path).permissions() & fs::perms::all;
    }

    fs::path dir_ = fs::path(testing::TempDir()) /
                    ("private_file_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
};

// Sets an environment variable, or removes it for a null value, and on destruction puts back the
// earlier value or removes the variable if there was none; name_ is kept as a pointer, so the name
// must outlive the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PrivateFileTest, TempFolderIsTmpdirOnlyWhenItIsPrivate) {
    const fs::path cache = dir_ / "cache";
    // With XDG_CACHE_HOME inside the test folder, the fallback is that folder's vesk-launcher
    // subfolder.
    const ScopedEnv xdg("XDG_CACHE_HOME", cache.c_str());
    const fs::path fallback = cache / "vesk-launcher";
    const fs::path own = Folder("own", fs::perms::owner_all);
    // Only a folder open to its owner alone is accepted; a world-writable sticky folder, a
    // group-writable one, a missing path, a relative path or an unset variable all lead to the
    // fallback.
    const struct {
        const char* name;
        std::optional<fs::path> tmpdir;
        fs::path expected;
    } cases[] = {
        {"private", own, own},
        {"shared like /tmp", Folder("shared", fs::perms::all | fs::perms::sticky_bit), fallback},
        {"group-writable", Folder("group", fs::perms::owner_all | fs::perms::group_write),
         fallback},
        {"missing", dir_ / "none", fallback},
        {"relative", fs::path("own"), fallback},
        {"unset", std::nullopt, fallback},
    };
    for (const auto& c : cases) {
        // Set for one case only and restored before the next.
        const ScopedEnv tmpdir("TMPDIR", c.tmpdir ? c.tmpdir->c_str() : nullptr);
        EXPECT_EQ(platform::UserTempFolder(), c.expected) << c.name;
    }
    // The fallback folder is created open to its owner alone.
    EXPECT_EQ(Mode(fallback), fs::perms::owner_all);
}

TEST_F(PrivateFileTest, SettingsFileIsWrittenForTheUserAlone) {
    store::PrivateSettingsAccess access;
    const fs::path path = dir_ / "title.ini";
    ::umask(022);
    ASSERT_TRUE(access.Write(path, "[Client]\r\nSID=3\r\n"));
    // The umask above would leave a new file readable by group and others, yet the file is made
    // readable and writable by its owner only.
    EXPECT_EQ(Mode(path), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(access.Read(path), "[Client]\r\nSID=3\r\n");
    // A missing file reads as no value, not as empty text, and writing to it creates it.
    EXPECT_EQ(access.Read(dir_ / "missing.ini"), std::nullopt);
    EXPECT_TRUE(access.Write(dir_ / "missing.ini", "x")) << "a missing file is created";
}

// Each of these is refused: the defaults stay, the file is left as it is, one line says why.
TEST_F(PrivateFileTest, UntrustedSettingsFilesAreNeitherReadNorOverwritten) {
    // One byte over the limit, so the oversized case holds a valid section followed by too much
    // data.
    const std::string big(store::kSettingsFileLimit + 1, ';');
    const fs::path target = dir_ / "target.ini";
    std::ofstream(target) << "[Client]\nSID=9\n";
    const struct {
        const char* name;
        void (*make)(const fs::path& path, const std::string& big, const fs::path& target);
        // Giving a file to another user needs root, so that case is skipped otherwise.
        bool needs_root;
    } cases[] = {
        {"fifo",
         [](const fs::path& p, const std::string&, const fs::path&) {
             ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         },
         false},
        {"oversized",
         [](const fs::path& p, const std::string& b, const fs::path&) {
             std::ofstream(p) << "[Client]\nSID=5\n" << b;
         },
         false},
        {"symlink",
         [](const fs::path& p, const std::string&, const fs::path& t) { fs::create_symlink(t, p); },
         false},
        {"folder",
         [](const fs::path& p, const std::string&, const fs::path&) { fs::create_directory(p); },
         false},
        {"another user's",
         [](const fs::path& p, const std::string&, const fs::path&) {
             std::ofstream(p) << "[Client]\nSID=5\n";
             // The file is given to a user and group other than the test's own.
             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        if (c.needs_root && ::geteuid() != 0)
            continue;
        const fs::path path = dir_ / (std::string(c.name) + ".ini");
        c.make(path, big, target);
        // Recorded so the checks below can tell that the path was neither replaced nor changed in
        // kind.
        const auto before = fs::symlink_status(path).type();
        const std::string content = before == fs::file_type::regular ? Content(path) : "";
        store::PrivateSettingsAccess access;
        settings::SettingsValues values;
        ::alarm(10);  // a read that blocks ends the test program instead of hanging it
        testing::internal::CaptureStderr();
        // Two loads and a save are all refused, yet the check below expects a single line on
        // stderr in all.
        EXPECT_FALSE(settings::LoadSettings(values, dir_.string(), c.name, "UTF-8", access));
        EXPECT_FALSE(settings::LoadSettings(values, dir_.string(), c.name, "UTF-8", access));
        EXPECT_EQ(values.CurServerID, 0) << c.name << ": defaults apply";
        values.CurServerID = 7;
        EXPECT_FALSE(settings::SaveSettings(values, "UTF-8", access)) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        ::alarm(0);
        // The path joins the folder, a double slash and the name: with dir_ "/tmp/d" and the fifo
        // case it is "/tmp/d//fifo.ini".
        EXPECT_EQ(values.settings_file_path, dir_.string() + "//" + c.name + ".ini");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        EXPECT_NE(said.find(values.settings_file_path), std::string::npos) << said;
        EXPECT_EQ(fs::symlink_status(path).type(), before) << c.name;
        if (before == fs::file_type::regular) {
            EXPECT_EQ(Content(path), content) << c.name;
        }
    }
    EXPECT_EQ(Content(target), "[Client]\nSID=9\n") << "a link's target is not written";
}

}  // namespace
