// The version resource reader on Windows executables built from the .rc files in data/ by the
// MinGW resource compiler and linker (32- and 64-bit), and on damaged copies of them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/pe/file_version.hpp"
#include "platform/pe/pe_image.hpp"

namespace fs = std::filesystem;
using namespace launcher;

namespace {

bool ToolPresent(const std::string& tool) {
    // command -v exits with 0 only when the shell finds the tool; its output is discarded.
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Builds data/NAME.rc into an executable for the given MinGW target; empty path on failure.
fs::path ScratchDir() {
    // One folder per process holds every build, and TearDownTestSuite removes it.
    return fs::temp_directory_path() / ("pe_reader_" + std::to_string(getpid()));
}

fs::path BuildExecutable(const std::string& name, const std::string& target) {
    const fs::path dir = ScratchDir();
    fs::create_directories(dir);
    const fs::path object = dir / (name + "_" + target + ".o");
    const fs::path exe = dir / (name + "_" + target + ".exe");
    const std::string rc = std::string(LAUNCHER_TEST_DATA) + "/" + name + ".rc";
    // windres compiles the .rc through cpp into an object, then ld links it with entry point 0;
    // names carry the target, e.g. launcher_i686-w64-mingw32.exe, so the two targets never
    // overwrite each other's files.
    const std::string command = target + "-windres --preprocessor=cpp -i '" + rc + "' -o '" +
                                object.string() + "' && " + target + "-ld -e 0 '" +
                                object.string() + "' -o '" + exe.string() + "'";
    return std::system(command.c_str()) == 0 ? exe : fs::path();
}

Bytes ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The whole file is read; a file that cannot be opened gives empty bytes.
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

class PeReaderTest : public ::testing::TestWithParam<std::string> {
  protected:
    static void TearDownTestSuite() { fs::remove_all(ScratchDir()); }
    void SetUp() override {
        // A target whose resource compiler is absent has its tests skipped, not failed.
        if (!ToolPresent(GetParam() + "-windres")) {
            GTEST_SKIP() << GetParam() << "-windres missing (scripts/setup installs it)";
        }
    }
    fs::path Build(const std::string& name) {
        fs::path exe = BuildExecutable(name, GetParam());
        // EXPECT rather than ASSERT: the test goes on with an empty path and its later checks
        // fail.
        EXPECT_FALSE(exe.empty()) << "could not build " << name;
        return exe;
    }
};

TEST_P(PeReaderTest, ReadsDescriptionAndVersionOfTheFirstTranslation) {
    struct Case {
        std::string rc, description, version;
    };
    // "plain" gives empty strings for both description and version.
    for (const Case& c : {Case{"launcher", "游戏登陆器", "1.0.0.6"},
                          Case{"game", "game Module", "2.3.4.5"}, Case{"plain", "", ""}}) {
        const fs::path exe = Build(c.rc);
        EXPECT_TRUE(pe::IsPeFile(exe)) << c.rc;
        EXPECT_EQ(pe::GetFileDescription(exe), c.description) << c.rc;
        EXPECT_EQ(pe::GetFileVersion(exe), c.version) << c.rc;
    }
}

TEST_P(PeReaderTest, DamagedImagesGiveNoVersionAndNeverCrash) {
    const Bytes image = ReadBytes(Build("launcher"));
    ASSERT_TRUE(pe::ReadVersionInfo(image));
    // Every prefix short of the full image is tried; cuts below 0x200 bytes must yield no version,
    // and longer cuts only must not crash.
    for (std::size_t n = 0; n + 1 < image.size(); ++n) {
        const auto info = pe::ReadVersionInfo(ByteView(image).first(n));
        if (n < 0x200) {
            EXPECT_FALSE(info) << "headers cut at " << n;
        }
    }
    // A fixed seed makes the damage repeatable; each of the 3000 rounds overwrites 4 random bytes,
    // possibly the same one twice, and only returning matters.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = image;
        for (int i = 0; i < 4; ++i)
            damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
        pe::ReadVersionInfo(damaged);
    }
}

// Bytes this process has read from files so far.
std::uint64_t BytesReadSoFar() {
    // rchar in /proc/self/io counts bytes this process has read through read calls; 0 comes back
    // if the file or the key is absent.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

TEST_P(PeReaderTest, ALargeFileIsReadOnlyWhereItsVersionIs) {
    const fs::path exe = Build("launcher");
    // An installer's size: the image followed by 512 MiB of appended data (a sparse file).
    fs::resize_file(exe, fs::file_size(exe) + (std::uint64_t{512} << 20));
    // The counter is read before both calls and after them, so staying under 1 MiB with 512 MiB
    // appended shows that only the image part was read.
    const std::uint64_t before = BytesReadSoFar();
    EXPECT_EQ(pe::GetFileDescription(exe), "游戏登陆器");
    EXPECT_TRUE(pe::IsPeFile(exe));
    EXPECT_LT(BytesReadSoFar() - before, std::uint64_t{1} << 20);
}

// Every TEST_P runs once for each MinGW target.
INSTANTIATE_TEST_SUITE_P(Targets, PeReaderTest,
                         ::testing::Values("i686-w64-mingw32", "x86_64-w64-mingw32"));

TEST(PeReader, FilesThatAreNoImagesHaveNoVersion) {
    const fs::path dir = fs::temp_directory_path() / ("pe_garbage_" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // An empty file, plain text, "MZ" followed by 0xff bytes, and a bare ELF header all give an
    // empty description and are not PE files.
    for (const Case& c : {Case{"empty", ""}, Case{"text", "hello world"},
                          Case{"mz_only", std::string("MZ") + std::string(100, '\xff')},
                          Case{"elf_header_only",
                               "\x7f"
                               "ELF\x02\x01"}}) {
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        EXPECT_EQ(pe::GetFileDescription(dir / c.name), "") << c.name;
        EXPECT_FALSE(pe::IsPeFile(dir / c.name)) << c.name;
    }
    // A missing file gives an empty version rather than an error.
    EXPECT_EQ(pe::GetFileVersion(dir / "missing"), "");
    // A pipe named like a program has no writer: reading it would wait for ever.
    ASSERT_EQ(mkfifo((dir / "pipe.exe").c_str(), 0600), 0);
    EXPECT_EQ(pe::GetFileDescription(dir / "pipe.exe"), "");
    EXPECT_FALSE(pe::IsPeFile(dir / "pipe.exe"));
    EXPECT_EQ(pe::GetFileDescription(dir), "");  // a folder
    fs::remove_all(dir);
}

}  // namespace
