/*
 * Checks the archive layer in two ways. It covers the pure name rules SafeEntryPath and
 * LinkStaysInside through tables of cases. It also runs UnpackArchive over zip and rar files built
 * by MakeArchive in a scratch folder. The MakeArchive entry specs take forms such as name=content,
 * a trailing slash for a folder, name->target for a symbolic link, name=>target for a hard link,
 * and @gbk or @utf8 to choose how a name is stored. Archives are written beside the out folder, so
 * any write that escaped out would land in folder_ where the tests can look for it. UnpackReport
 * is read for Ok and error, the refused entries and the written entries.
 */
#include "platform/archive/archive.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/archive/entry_path.hpp"
#include "support/make_archive.hpp"
#include "support/read_file.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::platform {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

class ArchiveTest : public ::testing::Test {
  protected:
    // The out folder is created fresh for each test, and every unpack goes into it or into a
    // folder below it.
    void SetUp() override {
        folder_ = scratch_.path();
        fs::create_directories(folder_ / "out");
    }

    // Writes an archive with the test helper (see tests/support/make_archive.py).
    fs::path Make(const std::string& format, const std::vector<std::string>& entries) {
        // Each format gets one fixed name, so a second Make with the same format would overwrite
        // the first archive.
        const fs::path archive = folder_ / ("package." + format);
        EXPECT_TRUE(testing::MakeArchive(format, archive, entries));
        return archive;
    }

    fs::path Out() const { return folder_ / "out"; }

    // scratch_ is declared before folder_, so it exists when SetUp reads its path.
    launcher::testing::ScratchFolder scratch_{"archive_test"};
    fs::path folder_;
};

TEST(EntryPath, SafeEntryPathRules) {
    // Backslashes become slashes, and "." and empty segments are dropped. Absolute names, drive
    // names, empty names and names that reduce to nothing are refused. Any whole ".." segment is
    // refused too: "a\\..\\x" would resolve to x inside the folder, yet it gives no path. A ".."
    // inside a segment, as in "a..b", is kept.
    const std::map<std::string, std::optional<std::string>> cases = {
        {"a/b.txt", "a/b.txt"},
        {"a\\b.txt", "a/b.txt"},
        {"./a//b", "a/b"},
        {"/etc/passwd", {}},
        {"\\x", {}},
        {"C:\\x", {}},
        {"../x", {}},
        {"a/../../x", {}},
        {"a\\..\\x", {}},
        {"", {}},
        {"./", {}},
        {"a..b/c", "a..b/c"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SafeEntryPath(name), expected) << name;
}

TEST(EntryPath, LinkStaysInsideRules) {
    // A link target is resolved from the folder holding the entry. For "sub/out" to
    // "a/../../../etc", the path goes sub/a, then sub, then the root, then one above it, so it is
    // outside. An entry name that itself climbs out, such as "../name", makes the link outside
    // whatever its target.
    const struct {
        const char* entry;
        const char* target;
        bool inside;
    } cases[] = {
        {"in", "sub", true},
        {"sub/up", "../top.txt", true},
        {"sub/deep/x", "../../a/./b", true},
        {"out", "../etc", false},
        {"sub/out", "../../etc", false},
        {"sub/out", "a/../../../etc", false},
        {"abs", "/etc/passwd", false},
        {"drive", "C:\\Windows", false},
        {"../name", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkStaysInside(c.entry, c.target), c.inside) << c.entry << " -> " << c.target;
}

TEST_F(ArchiveTest, ZipWithFoldersChineseNamesAndEscapingEntries) {
    const fs::path zip =
        Make("zip", {"sub/", "sub/deep/a.txt=hello", "中文.txt=utf8", "国标名.txt@gbk=gbk",
                     "../evil.txt=x", "/abs.txt=x", "out->../../etc", "in->sub", "top.txt=top"});
    std::vector<std::string> progress;
    UnpackOptions options;
    // Each progress report is recorded as entry:percent, to check the first report and that
    // top.txt reaches 100.
    options.on_progress = [&](const UnpackProgress& p) {
        progress.push_back(p.entry + ":" + std::to_string(p.percent));
    };
    const UnpackReport report = UnpackArchive(zip, Out(), options);

    // Refused entries do not fail the unpack as a whole; they are listed in report.refused while
    // Ok stays true.
    EXPECT_TRUE(report.Ok()) << report.error;
    EXPECT_EQ(ReadAll(Out() / "sub/deep/a.txt"), "hello");
    EXPECT_EQ(ReadAll(Out() / "中文.txt"), "utf8");
    EXPECT_EQ(ReadAll(Out() / "国标名.txt"), "gbk");
    EXPECT_EQ(ReadAll(Out() / "top.txt"), "top");  // entries after the refused ones still unpack
    // The link "out" is refused because its target leaves the folder, while "in" pointing at sub
    // is kept as a link.
    EXPECT_EQ(report.refused, (std::vector<std::string>{"../evil.txt", "/abs.txt", "out"}));
    EXPECT_FALSE(fs::exists(folder_ / "evil.txt"));
    EXPECT_FALSE(fs::exists(Out() / "out"));
    EXPECT_TRUE(fs::is_symlink(Out() / "in"));
    // Four matches the four file entries; the folder and the kept link are not among them.
    EXPECT_EQ(report.written.size(), 4u);
    // The first report names the first file entry at 0, so the folder entry before it produced no
    // report.
    EXPECT_EQ(progress.front(), "sub/deep/a.txt:0");
    EXPECT_NE(std::find(progress.begin(), progress.end(), "top.txt:100"), progress.end());

    struct stat st {};
    ASSERT_EQ(::stat((Out() / "top.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // stored permissions kept
    // No name containing ".part" may remain anywhere under out after unpacking.
    for (const auto& entry : fs::recursive_directory_iterator(Out()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos);
}

// Names stored without the UTF-8 flag: read in the code page, else as UTF-8 when they are that.
TEST_F(ArchiveTest, UnflaggedNamesInTheCodePageOrInUtf8) {
    // The first name is stored in GBK and the second in UTF-8, both without the UTF-8 flag. The
    // plain ASCII name must read the same either way.
    const fs::path zip = Make("zip", {"国标.txt@gbk=gbk", "u图.txt@utf8=utf8", "a.txt=a"});

    const UnpackReport report = UnpackArchive(zip, Out());

    EXPECT_TRUE(report.Ok()) << report.error;
    EXPECT_TRUE(report.refused.empty());
    EXPECT_EQ(ReadAll(Out() / "国标.txt"), "gbk");
    EXPECT_EQ(ReadAll(Out() / "u图.txt"), "utf8");
    EXPECT_EQ(ReadAll(Out() / "a.txt"), "a");
}

TEST_F(ArchiveTest, ExistingFilesAreReplacedAndLinksCannotRedirectWrites) {
    fs::create_directories(Out() / "data");
    // The old content is longer than the new, so an exact "new" afterwards shows the file was
    // replaced, not overwritten in place with a leftover tail.
    std::ofstream(Out() / "data/old.txt") << "old and longer";
    fs::create_directories(folder_ / "outside");
    // A link already in out that points outside must not carry an entry's write through it; that
    // entry is refused instead.
    fs::create_symlink(folder_ / "outside", Out() / "escape");
    const fs::path zip = Make("zip", {"data/old.txt=new", "escape/x.txt=x"});

    const UnpackReport report = UnpackArchive(zip, Out());

    EXPECT_TRUE(report.Ok()) << report.error;
    EXPECT_EQ(ReadAll(Out() / "data/old.txt"), "new");
    EXPECT_EQ(report.refused, std::vector<std::string>{"escape/x.txt"});
    EXPECT_FALSE(fs::exists(folder_ / "outside/x.txt"));
}

// A hard-link entry replaces what stands at its name, as a file entry does: it never writes
// through a link already there.
TEST_F(ArchiveTest, HardLinkEntriesReplaceTheirTargetWhole) {
    std::ofstream(folder_ / "outside.txt") << "keep";
    // b.txt starts as a link to a file outside out, and the hard-link entry must replace that link
    // rather than write into outside.txt.
    fs::create_symlink(folder_ / "outside.txt", Out() / "b.txt");
    const fs::path rar = Make("rar5", {"a.txt=hello", "b.txt=>a.txt"});

    const UnpackReport report = UnpackArchive(rar, Out());

    EXPECT_TRUE(report.Ok()) << report.error;
    EXPECT_EQ(ReadAll(folder_ / "outside.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(Out() / "b.txt"));
    EXPECT_EQ(ReadAll(Out() / "b.txt"), "hello");
    EXPECT_EQ(report.written, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ArchiveTest, StoredRar4AndRar5WithFolders) {
    // Both formats below need rar reading, so without it the test stops here.
    ASSERT_TRUE(ArchiveReadsRar());
    for (const std::string format : {"rar4", "rar5"}) {
        const fs::path rar =
            Make(format, {"sub/", "sub/inner/a.txt=alpha", "中文.dat=zh", "top.txt=top"});
        // Each format unpacks into its own subfolder, so the results of rar4 cannot satisfy the
        // checks for rar5.
        const fs::path out = Out() / format;
        const UnpackReport report = UnpackArchive(rar, out);
        EXPECT_TRUE(report.Ok()) << format << ": " << report.error;
        EXPECT_TRUE(fs::is_directory(out / "sub")) << format;
        EXPECT_EQ(ReadAll(out / "sub/inner/a.txt"), "alpha") << format;
        EXPECT_EQ(ReadAll(out / "中文.dat"), "zh") << format;
        EXPECT_EQ(ReadAll(out / "top.txt"), "top") << format;
    }
}

TEST_F(ArchiveTest, CorruptOrMissingArchivesReportAnError) {
    const fs::path zip = Make("zip", {"a.txt=" + testing::Noise(20000), "b.txt=b"});
    std::string bytes = ReadAll(zip);
    // Cutting the valid zip in half keeps its start but loses its end, a different damage from
    // plain noise.
    bytes.resize(bytes.size() / 2);
    std::ofstream(folder_ / "cut.zip", std::ios::binary) << bytes;
    std::ofstream(folder_ / "noise.zip", std::ios::binary) << "not an archive at all";

    // A truncated archive, a file that is no archive and a path that does not exist must each give
    // a report that is not Ok.
    for (const char* name : {"cut.zip", "noise.zip", "missing.zip"}) {
        const UnpackReport report = UnpackArchive(folder_ / name, Out());
        EXPECT_FALSE(report.Ok()) << name;
    }
    // Even a failed unpack must leave no ".part" file behind in out.
    for (const auto& entry : fs::recursive_directory_iterator(Out()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos);
}

}  // namespace
}  // namespace launcher::platform
