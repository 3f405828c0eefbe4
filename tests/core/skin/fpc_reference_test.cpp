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
    const auto trimmed = [](std::string line) {
        return line.substr(0, line.find_last_not_of(' ') + 1);
    };
    std::string result;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        // 'abc' +        #97 +
        //   'def'   and    #98   are one literal each: 'abcdef', #97#98
        while (line.ends_with(" +")) {
            std::string next;
            std::getline(lines, next);
            next = trimmed(next);
            next = next.substr(next.find_first_not_of(' '));
            line.resize(line.size() - 2);
            if (line.ends_with('\'') && next.starts_with('\'')) {
                line.pop_back();
                next.erase(0, 1);
            }
            line += next;
        }
        result += line + "\n";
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

// fpc_realistic.txt has the shape of forms in the wild: CRLF line ends, an inherited root,
// collections, binary data, sets, lists, inline and inherited children, [n] positions, a long
// string over several lines and character escapes.
INSTANTIATE_TEST_SUITE_P(Fixtures, FpcReference,
                         testing::Values("fpc_form.txt", "fpc_realistic.txt"));

// A form saved in GBK, as Chinese skins often are: its quoted text becomes the same byte strings
// here and there, and our stream reads there as theirs does.
TEST(FpcReferenceCodePage, GbkFormGivesTheirStream) {
    const std::string form = Fixture("fpc_gbk.txt");
    const std::string theirs = Fpc("tobin", form);
    const Object object = TextToObject(form, "CP936");
    const std::string ours = ToString(WriteComponentStream(object));
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(Fpc("totext", ours), Fpc("totext", theirs));
    EXPECT_EQ(object.children.at(0).Find("Caption")->AsText("CP936"),
              "温馨提示：请勿向他人泄露账号密码");
    // Through our text the bytes stay bytes.
    EXPECT_EQ(ToString(WriteComponentStream(TextToObject(ObjectToText(object)))), theirs);
}

// A string list holding Pascal code with a Chinese string literal: each line mixes #39 escapes
// with quoted GBK bytes, and every line and what follows the list read as Free Pascal reads them.
TEST(FpcReferenceCodePage, GbkLinesWithEscapesGiveTheirStream) {
    const std::string form = Fixture("fpc_gbk_lines.txt");
    const std::string theirs = Fpc("tobin", form);
    const Object object = TextToObject(form, "CP936");
    const std::string ours = ToString(WriteComponentStream(object));
    EXPECT_EQ(Fpc("totext", ours), Fpc("totext", theirs));
    EXPECT_EQ(ours, theirs);
    const Object& memo = object.children.at(0);
    ASSERT_NE(memo.Find("Lines.Strings"), nullptr);
    EXPECT_EQ(memo.Find("Lines.Strings")->list.size(), 6u);
    EXPECT_NE(memo.Find("Tag"), nullptr);
}

// Free Pascal keeps raw text in quotes as the bytes of a String, where we make a WString of
// it; the stream it writes still reads here as it reads there.
TEST(FpcReferenceRaw, RawTextInTheirStreamKeepsItsBytes) {
    const std::string stream = Fpc("tobin", Fixture("fpc_raw.txt"));
    const ReadResult read = ReadComponentStream(ToBytes(stream));
    ASSERT_FALSE(read.error) << *read.error;
    EXPECT_EQ(read.root.Find("Caption")->kind, ValueKind::vaString);
    EXPECT_EQ(read.root.Find("Caption")->text, "服务器状态良好");
    const std::string text = ObjectToText(read.root);
    // Free Pascal writes the bytes as #n, which read back as characters; we name their kind.
    std::string theirs = Unwrapped(Fpc("totext", stream));
    const std::size_t value = theirs.find("= #") + 2;
    theirs.insert(theirs.find('\n', value), ")");
    theirs.insert(value, "String(");
    EXPECT_EQ(Unwrapped(text), theirs);
    EXPECT_EQ(ToString(WriteComponentStream(TextToObject(text))), stream);
}

}  // namespace
}  // namespace launcher::skin
