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
}

}  // namespace
}  // namespace launcher::update
