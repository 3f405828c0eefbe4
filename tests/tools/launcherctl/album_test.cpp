/*
 * Runs launcherctl album encode and decode against a per-process folder: the fixture writes input
 * files, and each test calls the tool with quoted paths and then compares the pictures and output
 * files it produces. Round trips are checked across sizes that land on and around picture
 * boundaries. Bad input must end with a non-zero status and leave no output file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "run_launcherctl.hpp"

namespace {

namespace fs = std::filesystem;
using launcherctl_test::RunLauncherctl;
using launcherctl_test::ShellQuote;

class AlbumCommands : public testing::Test {
  protected:
    void SetUp() override {
        // The folder is named by process id so test processes running side by side don't share it;
        // removing it first clears whatever an earlier process with the same id left.
        folder_ = fs::path(testing::TempDir()) / ("album_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Each path goes through ShellQuote before it is joined into the command string.
    std::string Path(const char* name) const { return ShellQuote((folder_ / name).string()); }

    fs::path folder_;
};

TEST_F(AlbumCommands, EncodeThenDecodeGivesTheSameBytes) {
    // Width 5, rows 5: 69 payload bytes a picture.
    const struct {
        std::size_t size;
        const char* rows;
        std::size_t pictures;
    } cases[] = {{0, "", 1},  {1, "", 1},     {69, "", 1},
                 {70, "", 2}, {1000, "", 15}, {3000, " --rows 1", 334}};
    for (const auto& c : cases) {
        // Each case starts with no pictures, so the count covers only this encode.
        fs::remove_all(folder_ / "pics");
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i)
            content[i] = static_cast<char>(i * 131 + 7);
        std::ofstream(folder_ / "in.bin", std::ios::binary) << content;
        ASSERT_EQ(RunLauncherctl("album encode " + Path("in.bin") + " --width 5" + c.rows + " -o " +
                                 Path("pics"))
                      .status,
                  0);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "pics"), {}),
                  static_cast<std::ptrdiff_t>(c.pictures))
            << c.size;
        if (c.pictures > 2)  // any letter case counts, and keeps its place
            fs::rename(folder_ / "pics/000002.bmp", folder_ / "pics/000002.BMP");
        ASSERT_EQ(RunLauncherctl("album decode " + Path("pics") + " -o " + Path("out.bin")).status,
                  0);
        EXPECT_EQ(Read(folder_ / "out.bin"), content) << c.size;
    }
}

TEST_F(AlbumCommands, RefusesBadInput) {
    std::ofstream(folder_ / "in.bin") << "abc";
    // Both a width of 1 and a missing --width must end with status 2.
    EXPECT_EQ(
        RunLauncherctl("album encode " + Path("in.bin") + " --width 1 -o " + Path("p")).status, 2);
    EXPECT_EQ(RunLauncherctl("album encode " + Path("in.bin") + " -o " + Path("p")).status, 2);
    fs::create_directories(folder_ / "pics");
    std::ofstream(folder_ / "pics/1.bmp") << "not a picture";
    const auto result =
        RunLauncherctl("album decode " + Path("pics") + " -o " + Path("out.bin"), true);
    EXPECT_NE(result.status, 0);
    // The failure must name the file it could not read, and no partial out.bin may be left behind.
    EXPECT_NE(result.out.find("1.bmp"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "out.bin"));
}

}  // namespace
