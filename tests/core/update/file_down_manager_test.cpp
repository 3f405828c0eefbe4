/*
 * Checks how RegisterDownIfNeedFiles copies a server's update items into a TFileDownManager. Only
 * enabled items of type dtDownIfNeed become entries, and names are matched regardless of letter
 * case. Find then returns the entry, carrying the item's URL, download kind, zip flag and path, in
 * the normal state.
 */
#include "core/update/file_down_manager.hpp"

#include <gtest/gtest.h>

namespace launcher::update {
namespace {

using catalogue::TupDownKind;
using catalogue::TutDownType;

TEST(FileDownManager, RegistersEnabledDownIfNeedItemsOncePerNameInAnyCase) {
    catalogue::TServerInfo info;
    const struct {
        const char* name;
        const char* url;
        TutDownType type;
        bool enable;
    } items[] = {
        {"Map.pak", "http://127.0.0.1/first", TutDownType::dtDownIfNeed, true},
        {"MAP.PAK", "http://127.0.0.1/second", TutDownType::dtDownIfNeed, true},
        {"off.pak", "", TutDownType::dtDownIfNeed, false},
        {"sys.pak", "", TutDownType::dtSystem, true},
        {"地图.pak", "http://127.0.0.1/zh", TutDownType::dtDownIfNeed, true},
    };
    for (const auto& spec : items) {
        auto& item = info.UpdateItems().Add();
        item.FileName = spec.name;
        item.Url = spec.url;
        item.DownType = spec.type;
        item.Enable = spec.enable;
        item.DownKind = TupDownKind::dkFtp;
        item.Zip = true;
        item.Path = "$maps";
    }
    TFileDownManager files;
    RegisterDownIfNeedFiles(info, files);

    // off.pak is disabled and sys.pak is dtSystem, so only the Map.pak names and the Chinese-named
    // file remain. The two Map.pak spellings make one entry.
    EXPECT_EQ(files.Count(), 2u);
    const TFileItem* map = files.Find("map.Pak");
    ASSERT_NE(map, nullptr);
    // The entry holds the later spelling of the name but keeps the first item's URL.
    EXPECT_EQ(map->FileName, "MAP.PAK");
    EXPECT_EQ(map->Url, "http://127.0.0.1/first");
    EXPECT_EQ(map->State, TFileState::ftNormal);
    EXPECT_EQ(map->DownKind, TupDownKind::dkFtp);
    EXPECT_TRUE(map->Zip);
    EXPECT_FALSE(map->MiniServer);
    EXPECT_EQ(map->Path, "$maps");
    EXPECT_NE(files.Find("地图.PAK"), nullptr);
    EXPECT_EQ(files.Find("off.pak"), nullptr);
}

}  // namespace
}  // namespace launcher::update
