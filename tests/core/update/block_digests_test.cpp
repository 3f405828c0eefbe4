// A file's stamp: what tells the digest cache a file changed without reading it.
#include "core/update/block_digests.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch_folder.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;

// Stamps kept in caches and journals by earlier launchers must still match.
TEST(FileStamp, CountsAsStdFilesystemDoesAndTakesOnlyRegularFiles) {
    testing::ScratchFolder folder("stamp");
    const fs::path file = folder / "a.dat";
    std::ofstream(file) << "12345";
    fs::last_write_time(file, fs::file_time_type(std::chrono::nanoseconds(1'700'000'000'123'456'789)));
    const std::optional<FileStamp> stamp = StampOf(file);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, 5);
    EXPECT_EQ(stamp->modified, fs::last_write_time(file).time_since_epoch().count());
    EXPECT_FALSE(StampOf(folder.path()));
    EXPECT_FALSE(StampOf(folder / "missing"));
}

// A start asks the folders' stamps for every file: they must answer as the path's own stamp.
TEST(FileStamp, FolderStampsAnswerAsEachFilesPathDoes) {
    testing::ScratchFolder folder("stamps");
    fs::create_directories(folder / "data/地图");
    std::ofstream(folder / "top.txt") << "1";
    std::ofstream(folder / "data/地图/a.map") << "123";
    FolderStamps stamps(folder.path());
    for (const std::string relative :
         {"top.txt", "data/地图/a.map", "data/地图", "data/missing.map", "gone/a.map", "top.txt/x"}) {
        EXPECT_EQ(stamps.Of(relative), StampOf(ClientPath(folder.path(), relative))) << relative;
    }
    EXPECT_TRUE(stamps.Of("data/地图/a.map"));

    // A stamp taken ahead is given once, as it was when taken.
    const std::optional<FileStamp> before = StampOf(folder / "top.txt");
    stamps.TakeAhead({"top.txt", "gone.txt"});
    std::ofstream(folder / "top.txt", std::ios::app) << "23";
    EXPECT_EQ(stamps.Of("top.txt"), before);
    EXPECT_EQ(stamps.Of("top.txt")->size, 3);
    EXPECT_FALSE(stamps.Of("gone.txt"));
}

std::size_t LinesOf(const fs::path& file) {
    std::ifstream in(file);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

// A run's few changes are appended to the cache; the next launcher reads the latest line of
// each file, forgets removed ones, and the file is written whole again before stale lines
// make most of it.
TEST(DigestCache, AppendsARunsChangesAndIsWrittenWholeBeforeStaleLinesDominate) {
    testing::ScratchFolder folder("cache");
    const fs::path file = folder / "cache";
    const auto digests = [](std::uint8_t seed) { return FileDigests{1, std::nullopt, {Digest{seed}}}; };
    const auto remember = [&](DigestCache& cache, const std::string& path, std::uint8_t seed) {
        cache.Remember(path, {1, seed}, 4096, digests(seed));
    };
    // Whether a new cache gives the digests remembered with `seed` (a file it does not know
    // is read from disk instead, and holds other bytes).
    const auto known = [&](const std::string& path, std::uint8_t seed) {
        const fs::path full = folder / "client" / path;
        fs::create_directories(full.parent_path());
        std::ofstream(full) << "x";
        const std::optional<FileDigests> found = DigestCache(file).Digests(
            path, folder / "client", FileStamp{1, seed}, 4096, false, nullptr);
        return found && found->blocks == digests(seed).blocks;
    };
    {
        DigestCache cache(file);
        for (std::uint8_t i = 0; i < 40; ++i)
            remember(cache, "f" + std::to_string(i), i);
        cache.Save();
    }
    EXPECT_EQ(LinesOf(file), 40u);
    {
        DigestCache cache(file);
        remember(cache, "f1", 99);
        EXPECT_FALSE(cache.Digests("f2", folder / "client", std::nullopt, 4096, false, nullptr));
        cache.Save();
    }
    EXPECT_EQ(LinesOf(file), 42u);  // appended: the change and the forgotten file
    EXPECT_TRUE(known("f1", 99));
    EXPECT_TRUE(known("f5", 5));
    EXPECT_EQ(DigestCache(file).Paths().size(), 39u);

    std::ofstream(file, std::ios::app) << "f3\t1\t";  // a line cut short by a crash
    {
        DigestCache cache(file);
        remember(cache, "f4", 77);
        cache.Save();
    }
    EXPECT_TRUE(known("f4", 77));
    EXPECT_TRUE(known("f3", 3));

    for (int run = 0; run < 3; ++run) {
        DigestCache cache(file);
        for (std::uint8_t i = 5; i < 40; ++i)
            remember(cache, "f" + std::to_string(i), static_cast<std::uint8_t>(i + run));
        cache.Save();
    }
    EXPECT_LE(LinesOf(file), 2 * 39u + 16);
    EXPECT_TRUE(known("f39", 41));
    EXPECT_EQ(DigestCache(file).Paths().size(), 39u);
}

}  // namespace
}  // namespace launcher::update
