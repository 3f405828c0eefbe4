/*
 * Reads the optional update, resource-folder and launcher members of the mod information into
 * TServerInfo. It uses the json_fields rules plus three stricter readers for bytes, flags and
 * sizes. ReadModInfoExtras is the only entry. A member that is present appends or overwrites, and
 * an absent member leaves the info untouched.
 */
#include "core/catalogue/modinfo_extras.hpp"

#include <limits>

#include "core/catalogue/server_info.hpp"

namespace launcher::catalogue {

namespace {

// Kinds and types are one byte; a number outside it matches no kind rather than wrapping
// into a valid one.
std::uint8_t ReadByte(const Json& object, std::string_view key) {
    // Example: 300 reads as 255 instead of wrapping to 44. A missing key reads as 0, which is a
    // valid value.
    const std::int64_t value = ReadInt64(object, key);
    return value >= 0 && value <= 255 ? static_cast<std::uint8_t>(value)
                                      : std::numeric_limits<std::uint8_t>::max();
}

bool ReadFlag(const Json& object, std::string_view key, bool absent) {
    // Presence decides, not the value: "Zip": null reads as 0 and so gives false, while an absent
    // key gives `absent`.
    return FindMember(object, key) ? ReadInt64(object, key) != 0 : absent;
}

// A byte count; anything but a positive whole number counts as not named.
std::int64_t ReadSize(const Json& object, std::string_view key) {
    const Json* value = FindMember(object, key);
    // Unlike ReadInt64, this refuses strings and fractions, so "4096" and 4096.5 both give 0.
    if (!value || !value->is_number_integer())
        return 0;
    const std::int64_t size = ReadInt64(object, key);
    return size > 0 ? size : 0;
}

void ReadUpdateItem(const Json& element, TUpdateItems& items) {
    // The item is added before its fields are read, so every object element yields one item even
    // when all its members are missing.
    TUpdateItem& item = items.Add();
    item.Url = ReadText(element, "Url");
    item.Code = ReadText(element, "Code");
    item.Sha256 = ReadText(element, "Sha256");
    item.Size = ReadSize(element, "Size");
    item.Zip = ReadFlag(element, "Zip", false);
    item.FileName = ReadText(element, "FileName");
    item.Path = ReadText(element, "Path");
    item.DownKind = static_cast<TupDownKind>(ReadByte(element, "DownKind"));
    item.DownType = static_cast<TutDownType>(ReadByte(element, "DownType"));
    item.Enable = ReadFlag(element, "Enable", true);
    item.SetName(item.FileName);
}

void ReadLauncher(const Json& launcher, TServerInfo& info) {
    info.LoginVerURL = ReadText(launcher, "LoginVerURL");
    info.LoginVerFile = ReadText(launcher, "LoginVerFile");
    info.LoginVerMD5 = ReadText(launcher, "LoginVerMD5");
    info.LoginVerSha256 = ReadText(launcher, "LoginVerSha256");
    info.LoginVerSize = ReadSize(launcher, "LoginVerSize");
    info.LoginVerKind = static_cast<TupDownKind>(ReadByte(launcher, "LoginVerKind"));
    info.LoginVerZip = ReadFlag(launcher, "LoginVerZip", false);
}

}  // namespace

void ReadModInfoExtras(const Json& document, TServerInfo& info) {
    if (const Json* items = FindMember(document, "updateItems"); items && items->is_array()) {
        for (const Json& element : *items) {
            if (element.is_object())
                ReadUpdateItem(element, info.UpdateItems());
        }
    }
    if (FindMember(document, "resFolder"))
        info.SetResFolder(ReadText(document, "resFolder"));
    if (const Json* launcher = FindMember(document, "launcher"); launcher && launcher->is_object())
        ReadLauncher(*launcher, info);
}

}  // namespace launcher::catalogue
