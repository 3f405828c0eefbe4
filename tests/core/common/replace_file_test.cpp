/*
 * Checks ReplaceFile and CopyFileReplacing inside a per-test folder under the system temp
 * directory. ReplaceFile writes a list of pieces as the file's new content and must leave no
 * temporary file behind, whether it succeeds or throws IoError. CopyFileReplacing reports failure
 * by returning false instead of throwing. FileCount confirms that no extra files remain.
 */
#include "core/common/replace_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/common/error.hpp"

namespace launcher {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the file's bytes unchanged, so an embedded NUL is kept in the result.
    return {std::istreambuf_iterator<char>(file), {}};
}

class ReplaceFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is named after the running test and wiped first, so files left by an earlier
        // failed run cannot change the counts.
        folder_ = fs::temp_directory_path() /
                  ("replace_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::size_t FileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    fs::path folder_;
};

TEST_F(ReplaceFileTest, ReplacesTheWholeContentAndLeavesNoTemporaryFile) {
    const fs::path target = folder_ / "env.json";
    std::ofstream(target) << "an older and much longer content";
    // The pieces are joined in order. The string_view with an explicit length keeps the NUL,
    // giving six bytes that fully replace the longer old content.
    ReplaceFile(target, {"4meJ", std::string_view("\0x", 2)});
    EXPECT_EQ(Read(target), std::string("4meJ\0x", 6));
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(ReplaceFileTest, FailureKeepsTheTargetAndReports) {
    // A folder of that name cannot be replaced by a file.
    const fs::path target = folder_ / "taken";
    // A directory at the target path makes the replacement fail.
    fs::create_directory(target);
    std::ofstream(target / "inside") << "kept";
    EXPECT_THROW(ReplaceFile(target, {"new"}), IoError);
    EXPECT_EQ(Read(target / "inside"), "kept");
    // A missing parent folder also throws IoError.
    EXPECT_THROW(ReplaceFile(folder_ / "missing" / "file", {"new"}), IoError);
    // The only entry left is the taken directory, so neither failure left a temporary file.
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(ReplaceFileTest, CopyReplacesOrReportsFailure) {
    const fs::path source = folder_ / "Game.exe.bak";
    const fs::path target = folder_ / "Game.exe";
    std::ofstream(source) << "game";
    std::ofstream(target) << "broken";
    EXPECT_TRUE(CopyFileReplacing(source, target));
    EXPECT_EQ(Read(target), "game");
    // A missing source returns false and leaves the target as it was.
    EXPECT_FALSE(CopyFileReplacing(folder_ / "none", target));
    EXPECT_EQ(Read(target), "game");
    EXPECT_EQ(FileCount(), 2u);
}

}  // namespace
}  // namespace launcher
