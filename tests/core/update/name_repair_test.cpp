/*
 * Checks the repair of file names whose UTF-8 bytes were read as code-page text, and a pass over a
 * folder that restores such names and renames the client executable. RepairedName decides for one
 * name, and ModifyExeFileName applies it, together with a description callback, to every entry in
 * a folder.
 */
#include "core/update/name_repair.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/text/encoding.hpp"
#include "support/scratch_folder.hpp"

namespace launcher::update {
namespace {

namespace fs = std::filesystem;

// What a UTF-8 name looks like after it was read as GBK bytes.
std::string Mojibake(const std::string& utf8) {
    // Reinterprets the UTF-8 bytes as CP936 text and converts them back to UTF-8, which gives the
    // garbled form of the name.
    return text::AnsiToUtf8(utf8, "CP936");
}

// A name is repaired only when it is garbled; plain ASCII, correct Chinese text, and text the code
// page cannot hold all give no result.
TEST(NameRepair, RepairedNameRule) {
    const std::string garbled = Mojibake("地图.txt");
    ASSERT_NE(garbled, "地图.txt");
    EXPECT_EQ(RepairedName(garbled, "CP936"), "地图.txt");
    EXPECT_EQ(RepairedName("plain.txt", "CP936"), std::nullopt);
    EXPECT_EQ(RepairedName("中文名.txt", "CP936"), std::nullopt);  // proper GBK text stays
    EXPECT_EQ(RepairedName("ü€★.txt", "CP936"), std::nullopt);     // not in the code page: lossy
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The garbled files are restored, but the garbled folder keeps its name; client.exe, described as
// the game module, becomes Game.exe, while MyLauncher.exe (the app itself) and helper.EXE (another
// description) keep theirs.
TEST(NameRepair, ModifyExeFileNameOnAFolder) {
    const launcher::testing::ScratchFolder scratch("name_repair");
    const fs::path& folder = scratch.path();
    fs::create_directories(folder / (Mojibake("子目录")));
    for (const std::string& name :
         {Mojibake("地图.map"), std::string("正确.txt"), std::string("client.exe"),
          std::string("MyLauncher.exe"), std::string("helper.EXE"), Mojibake("地图.exe")}) {
        std::ofstream(folder / name) << name;
    }
    NameRepair repair;
    repair.app_name = "MyLauncher";
    repair.codepage = "CP936";
    const auto describe = [](const fs::path& file) -> std::string {
        const std::string name = file.filename().string();
        if (name == "client.exe" || name == "MyLauncher.exe")
            return "game Module";
        if (name == "helper.EXE")
            return "游戏登陆器";
        return "";
    };
    ModifyExeFileName(folder, repair, describe);
    EXPECT_EQ(Names(folder),
              (std::set<std::string>{Mojibake("子目录"), "地图.map", "正确.txt", "Game.exe",
                                     "MyLauncher.exe", "helper.EXE", "地图.exe"}));
    // Each file holds its own name, so a size of 10 shows that Game.exe is the renamed client.exe.
    EXPECT_EQ(fs::file_size(folder / "Game.exe"), std::string("client.exe").size());
}

}  // namespace
}  // namespace launcher::update
