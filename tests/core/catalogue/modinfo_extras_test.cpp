/*
 * Tests the optional parts of a catalogue document that LoadModInfoFromJSONString reads besides
 * modData: the updateItems list, resFolder and the launcher block. Each part is taken only when
 * present with the right JSON type; otherwise the earlier values stay.
 */
#include <gtest/gtest.h>

#include "core/catalogue/server_info.hpp"
#include "core/common/error.hpp"

namespace launcher::catalogue {
namespace {

TEST(ModinfoExtras, UpdateItemsResFolderAndLauncherAreRead) {
    TServerInfo info;
    // Strings, numbers and booleans are interchangeable here: Zip "1" and true, LoginVerZip 1,
    // DownType "1" and 2 all take effect. The element 7 is not an object and is skipped, so four
    // elements give three items.
    ASSERT_TRUE(info.LoadModInfoFromJSONString(R"({"modData":[], "resFolder": "Data\\",
      "updateItems": [
        {"Url":"http://127.0.0.1/a.pak","Code":"AB","Zip":"1","FileName":"a.pak","Path":"$map",
         "DownKind":3,"DownType":"1"},
        7,
        {"FileName":"b.rar","Zip":true,"Enable":0,"DownKind":300,"DownType":2},
        {"FileName":"c","Enable":"x"}
      ],
      "launcher": {"LoginVerURL":"http://127.0.0.1/l","LoginVerFile":"launcher.exe",
                   "LoginVerMD5":"cd","LoginVerKind":"3","LoginVerZip":1}})"));
    ASSERT_EQ(info.UpdateItems().Count(), 3);
    const TUpdateItem& a = info.UpdateItems().Items(0);
    EXPECT_EQ(a.Url, "http://127.0.0.1/a.pak");
    EXPECT_EQ(a.Code, "AB");
    EXPECT_TRUE(a.Zip);
    EXPECT_EQ(a.FileName, "a.pak");
    EXPECT_EQ(a.Path, "$map");
    EXPECT_EQ(a.DownKind, TupDownKind::dkFtp);
    EXPECT_EQ(a.DownType, TutDownType::dtBackground);
    EXPECT_TRUE(a.Enable);
    const TUpdateItem& b = info.UpdateItems().Items(1);
    EXPECT_TRUE(b.Zip);
    EXPECT_FALSE(b.Enable);
    // A DownKind outside the known range is stored as 255 rather than rejected.
    EXPECT_EQ(static_cast<int>(b.DownKind), 255);  // out of range: no kind
    EXPECT_EQ(b.DownType, TutDownType::dtDownIfNeed);
    EXPECT_FALSE(info.UpdateItems().Items(2).Enable);  // "x" reads as 0
    // Only item a has the background download type, so the count is one.
    EXPECT_EQ(info.BgFileCount(), 1);

    EXPECT_EQ(info.ResFolder(), "Data\\");
    EXPECT_EQ(info.LoginVerURL, "http://127.0.0.1/l");
    EXPECT_EQ(info.LoginVerFile, "launcher.exe");
    EXPECT_EQ(info.LoginVerMD5, "cd");
    EXPECT_EQ(info.LoginVerKind, TupDownKind::dkFtp);
    EXPECT_TRUE(info.LoginVerZip);
}

TEST(ModinfoExtras, DocumentsWithoutThemChangeNothing) {
    TServerInfo info;
    info.SetResFolder("Kept\\");
    info.LoginVerURL = "kept";
    info.UpdateItems().Add().FileName = "kept";
    // An object for updateItems and a number for launcher are ignored, keeping the earlier item
    // and URL.
    ASSERT_TRUE(info.LoadModInfoFromJSONString(R"({"modData":[],"updateItems":{},"launcher":1})"));
    EXPECT_EQ(info.ResFolder(), "Kept\\");
    EXPECT_EQ(info.LoginVerURL, "kept");
    EXPECT_EQ(info.UpdateItems().Count(), 1);

    // An empty resFolder resets to the default "VeskResource\\" instead of being stored as empty.
    ASSERT_TRUE(info.LoadModInfoFromJSONString(R"({"modData":[],"resFolder":""})"));
    EXPECT_EQ(info.ResFolder(), "VeskResource\\");
    // A document that fails on "modData" takes no extras.
    EXPECT_THROW(info.LoadModInfoFromJSONString(R"({"resFolder":"X"})"), FormatError);
    // After the throw the folder is unchanged from the previous load.
    EXPECT_EQ(info.ResFolder(), "VeskResource\\");
}

}  // namespace
}  // namespace launcher::catalogue
