/*
 * Runs launcherctl's skin preview command as a separate program and checks the PNG it writes. The
 * fixture gives each test its own temporary folder, deletes it in the destructor, and loads the
 * skin password from the embedded profile. Bmp and PreviewSkin build a 320 x 200 form whose only
 * child is a one-colour image, and BuildSkinBlock turns it into a skin file. The first test
 * previews that file and a launcher packed with it, then reads the PNG header to get the size. The
 * second test gives a block made with another password and plain noise, and expects a refusal with
 * no picture left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/config/blowfish.hpp"
#include "core/profile/profile.hpp"
#include "core/skin/skin_block.hpp"
#include "run_launcherctl.hpp"

namespace launcherctl_test {
namespace {

namespace fs = std::filesystem;
using launcher::Bytes;
namespace skin = launcher::skin;

// A 24-bit bottom-up BMP filled with one colour.
Bytes Bmp(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    // Rows are padded up to a multiple of four bytes: width 320 gives 960, already aligned, while
    // width 3 gives 9, rounded up to 12.
    const int row = (width * 3 + 3) / 4 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header, so for 320 x 200 the file is 54
    // + 960 * 200 = 192054 bytes.
    const std::uint32_t size = 54 + row * height;
    Bytes bmp(size, 0);
    // Writes v little-endian, lowest byte first, as BMP headers store it.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    // One colour plane and 24 bits per pixel; the compression field and the rest of the header
    // stay zero from the initial fill.
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixels are stored blue, green, red, and the padding bytes at the end of each row
            // stay zero.
            bmp[54 + y * row + x * 3] = b;
            bmp[54 + y * row + x * 3 + 1] = g;
            bmp[54 + y * row + x * 3 + 2] = r;
        }
    return bmp;
}

skin::Property P(std::string name, skin::Value value) {
    return {std::move(name), std::move(value)};
}

skin::Object PreviewSkin() {
    skin::Object image;
    image.class_name = "TuImage";
    image.name = "Back";
    image.properties = {
        P("Width", skin::Value::Integer(320)), P("Height", skin::Value::Integer(200)),
        P("Picture.Data", skin::Value::Binary(skin::MakePictureData(Bmp(320, 200, 30, 60, 90))))};
    // The root's 320 x 200 size is what the preview test expects back as the PNG size.
    skin::Object root;
    root.class_name = "TMainForm";
    root.name = "Preview";
    root.properties = {P("Width", skin::Value::Integer(320)),
                       P("Height", skin::Value::Integer(200))};
    root.children = {image};
    return root;
}

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    // If the file is missing or short, the rest of the header stays zeroed, so the check below
    // fails and the size comes back as {0, 0}.
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (std::string(reinterpret_cast<char*>(header) + 1, 3) != "PNG")
        return {0, 0};
    auto be = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    // Width and height sit big-endian at bytes 16 and 20, in the first chunk after the 8-byte
    // signature.
    return {be(16), be(20)};
}

class SkinPreview : public ::testing::Test {
  protected:
    ~SkinPreview() override { fs::remove_all(folder_); }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The process id and test name make the folder unique, so parallel runs and tests do not share
    // files.
    fs::path folder_ = [] {
        const fs::path path = fs::temp_directory_path() /
                              ("skin-preview-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(path);
        return path;
    }();
    std::string password_ =
        launcher::profile::Profile::Embedded().Require("blowfish", "skin_password");
};

TEST_F(SkinPreview, DrawsASkinFileAndAPackedLauncherAlike) {
    const std::string skin_file = Write("skin.bin", skin::BuildSkinBlock(PreviewSkin(), password_));
    const std::string config =
        Write("c.json", launcher::ToBytes(R"({"Title":"预览","sAppName":"preview"})"));
    const std::string base = Write("base", Bytes(512, 0x90));
    const std::string packed = (folder_ / "packed").string();
    ASSERT_EQ(RunLauncherctl("pack --force --launcher " + ShellQuote(base) + " --config " +
                             ShellQuote(config) + " --skin " + ShellQuote(skin_file) + " -o " +
                             ShellQuote(packed))
                  .status,
              0);
    // The same preview must come out of the bare skin file and out of the launcher that pack built
    // around it.
    for (const std::string& input : {skin_file, packed}) {
        const std::string picture = (folder_ / "preview.png").string();
        // Removing the picture first means the second pass cannot pass on the file the first pass
        // wrote.
        fs::remove(picture);
        const ToolResult result = RunLauncherctl(
            "skin preview " + ShellQuote(input) + " -o " + ShellQuote(picture), true);
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(PngSize(picture), std::make_pair(320, 200)) << input;
    }
}

TEST_F(SkinPreview, RefusesWhatIsNoSkinAndWritesNothing) {
    const std::string picture = (folder_ / "none.png").string();
    const std::string wrong_key =
        Write("wrong.bin", skin::BuildSkinBlock(PreviewSkin(), "another password"));
    const std::string noise = Write("noise.bin", Bytes(300, 0x33));
    // The picture is never written before this loop, so each refused input must leave it absent.
    for (const std::string& input : {wrong_key, noise}) {
        const ToolResult result = RunLauncherctl(
            "skin preview " + ShellQuote(input) + " -o " + ShellQuote(picture), true);
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_NE(result.out.find("cannot be read"), std::string::npos) << result.out;
        EXPECT_FALSE(fs::exists(picture));
    }
}

}  // namespace
}  // namespace launcherctl_test
