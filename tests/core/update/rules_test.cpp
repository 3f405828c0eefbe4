/*
 * Table-driven checks of four update rules: when a pair of version strings calls for an update,
 * how a resource path becomes a full folder path, whether a path stays inside a folder, and when a
 * file's digest calls for an update. Each table test streams its inputs into the failure message,
 * so a broken case names itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/update/file_digest.hpp"
#include "core/update/update_path.hpp"
#include "core/update/version_check.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::update {
namespace {

// The cases fix the comparison: parts compare as numbers, so 1.2.10 is not older than 1.2.9, and
// missing trailing parts count as equal (1.2 against 1.2.0). An empty local version needs an
// update even when the remote one is empty too, and a twenty-digit part is still handled.
TEST(VersionCheck, Table) {
    const struct {
        const char* local;
        const char* remote;
        bool need;
    } cases[] = {
        {"", "1.0", true},      {"", "", true},          {"1.2.10", "1.2.9", false},
        {"1.3", "1.2.9", true}, {"2.0", "1.5", true},    {"1.2", "", false},
        {"1.2", "1.2", false},  {"1.2", "1.2.0", false}, {"1.2", "1.2.1", true},
        {"1.x", "1.1", true},   {"1.5", "1.x", false},   {"1..5", "1..4", false},
        {"1.5", "1..6", true},  {"1.2.3", "1.2", false}, {"99999999999999999999", "1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckVersionNeedUpate(c.local, c.remote), c.need)
            << "local " << c.local << " remote " << c.remote;
    }
}

// Backslashes become slashes, doubled separators collapse and every result ends in a slash. A
// leading $ puts the path under home plus resource, while a leading separator, "." or an empty
// path resolves against home alone. ".." is kept as written, which leaves containment to
// IsInsideFolder.
TEST(UpdatePath, FullPathRule) {
    const struct {
        const char* home;
        const char* resource;
        const char* path;
        const char* full;
    } cases[] = {
        {"/g/Launcher", "Res", "$data", "/g/Launcher/Res/data/"},
        {"/g/Launcher", "Res\\", "$data\\sub", "/g/Launcher/Res/data/sub/"},
        {"/g/Launcher", "Res", ".\\", "/g/Launcher/"},
        {"/g/Launcher/", "Res", "./", "/g/Launcher/"},
        {"/g/Launcher/", "Res", ".", "/g/Launcher/"},
        {"/g/Launcher/", "", "$", "/g/Launcher/"},
        {"/g/Launcher/", "Res", "\\data", "/g/Launcher/data/"},
        {"/g/Launcher/", "Res", "", "/g/Launcher/"},
        {"/g/Launcher/", "Res", "data/map\\\\x", "/g/Launcher/data/map/x/"},
        {"/g/Launcher/", "Res", ".data", "/g/Launcher/.data/"},
        {"/g/Launcher/", "Res", "..\\up", "/g/Launcher/../up/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FullPath(c.home, c.resource, c.path), c.full) << c.path;
    }
}

// ".." is resolved before comparing, and the comparison goes by path component, so /g/Lx is
// outside /g/L while the folder itself counts as inside.
TEST(UpdatePath, InsideFolder) {
    EXPECT_TRUE(IsInsideFolder("/g/L/", "/g/L/a.pak"));
    EXPECT_TRUE(IsInsideFolder("/g/L/", "/g/L/"));
    EXPECT_TRUE(IsInsideFolder("/g/L", "/g/L/x/../a"));
    EXPECT_FALSE(IsInsideFolder("/g/L/", "/g/L/../up/a"));
    EXPECT_FALSE(IsInsideFolder("/g/L/", "/g/Lx/a"));
    EXPECT_FALSE(IsInsideFolder("/g/L/", "/etc/passwd"));
    EXPECT_FALSE(IsInsideFolder("/g/L/", "/g/L/a/../../b"));
}

// Digests compare without regard to case. An empty expected digest asks for no update of a file
// that exists, but a missing file always needs one, and no digest comes back for it.
TEST(FileDigest, NeedTest) {
    const launcher::testing::ScratchFolder scratch("digest_need");
    const auto& folder = scratch.path();
    const auto file = folder / "a.pak";
    std::ofstream(file, std::ios::binary) << "abc";
    const char* md5 = "900150983cd24fb0d6963f7d28e17f72";

    EXPECT_EQ(FileDigestHex(file, DigestKind::kMd5), md5);
    EXPECT_EQ(FileDigestHex(file, DigestKind::kSha256),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(FileNeedsUpdate(file, md5));
    EXPECT_FALSE(FileNeedsUpdate(file, "900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_FALSE(FileNeedsUpdate(file, ""));
    EXPECT_TRUE(FileNeedsUpdate(file, "00000000000000000000000000000000"));
    EXPECT_TRUE(FileNeedsUpdate(folder / "missing.pak", ""));
    EXPECT_TRUE(FileNeedsUpdate(folder / "missing.pak", md5));
    EXPECT_FALSE(FileDigestHex(folder / "missing.pak", DigestKind::kMd5));
}

}  // namespace
}  // namespace launcher::update
