// Our reader, writer and text form against Free Pascal's ObjectTextToBinary and
// ObjectBinaryToText, an independent implementation of the same format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/skin/component_stream.hpp"

namespace launcher::skin {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteWhole(const fs::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Runs the Pascal converter ("tobin" or "totext") on `input`.
std::string Fpc(const std::string& mode, std::string_view input) {
    // ctest runs the tests side by side: one folder per process
    const fs::path dir = fs::path(LAUNCHER_BINARY_DIR) / "skin_fpc_test" / std::to_string(getpid());
    fs::create_directories(dir);
    const fs::path in = dir / "in", out = dir / "out";
    WriteWhole(in, input);
    fs::remove(out);
    const std::string command = std::string(FPC_STREAM) + " " + mode + " " + in.string() + " " +
                                out.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << mode << " failed on:\n" << input;
    return ReadWhole(out);
}

// Free Pascal ends some lines with blanks and never wraps long strings; the layout is
// otherwise the same.
std::string Unwrapped(const std::string& text) {
    std::string result;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find_last_not_of(' ') + 1);
        const bool continued = line.size() >= 2 && line.ends_with(" +");
        if (continued)
            line.resize(line.size() - 2);
        result += line;
        if (continued) {
            std::string next;
            std::getline(lines, next);
            result += next.substr(next.find_first_not_of(' '));
        }
        result += "\n";
    }
    return result;
}

std::string Fixture(const char* name) {
    return ReadWhole(fs::path(LAUNCHER_TEST_DATA) / name);
}

class FpcReference : public testing::TestWithParam<const char*> {};

// A stream Free Pascal writes reads completely, prints as Free Pascal prints it, and writes
// back byte for byte, also through our text.
TEST_P(FpcReference, TheirStreamReadsToTheirText) {
    const std::string stream = Fpc("tobin", Fixture(GetParam()));
    const ReadResult read = ReadComponentStream(ToBytes(stream));
    ASSERT_FALSE(read.error) << *read.error;
    const std::string text = ObjectToText(read.root);
    EXPECT_EQ(Unwrapped(text), Unwrapped(Fpc("totext", stream)));
    EXPECT_EQ(ToString(WriteComponentStream(read.root)), stream);
    EXPECT_EQ(ToString(WriteComponentStream(TextToObject(text))), stream);
}

// Our stream reads in Free Pascal to the same text as its own, and our text converts there to
// our stream.
TEST_P(FpcReference, OurStreamReadsToTheSameTextThere) {
    const std::string form = Fixture(GetParam());
    const Object object = TextToObject(form);
    const std::string ours = ToString(WriteComponentStream(object));
    EXPECT_EQ(Fpc("totext", ours), Fpc("totext", Fpc("tobin", form)));
    EXPECT_EQ(Fpc("tobin", ObjectToText(object)), ours);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FpcReference, testing::Values("fpc_form.txt"));

// Free Pascal keeps raw text in quotes as the bytes of a String, where we make a WString of
// it; the stream it writes still reads here as it reads there.
TEST(FpcReferenceRaw, RawTextInTheirStreamKeepsItsBytes) {
    const std::string stream = Fpc("tobin", Fixture("fpc_raw.txt"));
    const ReadResult read = ReadComponentStream(ToBytes(stream));
    ASSERT_FALSE(read.error) << *read.error;
    EXPECT_EQ(read.root.Find("Caption")->kind, ValueKind::vaString);
    EXPECT_EQ(read.root.Find("Caption")->text, "服务器状态良好");
    const std::string text = ObjectToText(read.root);
    EXPECT_EQ(Unwrapped(text), Unwrapped(Fpc("totext", stream)));
    EXPECT_EQ(ToString(WriteComponentStream(TextToObject(text))), stream);
}

}  // namespace
}  // namespace launcher::skin
