/*
 * Keeps a map from upper-cased file name to an owned TFileItem. Add ignores a name already present
 * in any letter case, keeping the first entry's url and path, and Find folds the asked name the
 * same way. RegisterDownIfNeedFiles fills the map from a server's enabled download-if-needed
 * items.
 */
#include "core/update/file_down_manager.hpp"

#include <algorithm>
#include <cctype>

namespace launcher::update {

namespace {

// ASCII letters only: bytes of other UTF-8 characters stay as they are.
std::string UpperCase(std::string text) {
    // Bytes from 0x80 up are copied as they are, so only ASCII letters change: "data/abc.pak"
    // becomes "DATA/ABC.PAK".
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    });
    return text;
}

}  // namespace

void TFileDownManager::Add(const std::string& file_name, const std::string& url,
                           catalogue::TupDownKind kind, bool zip, bool mini_server,
                           const std::string& path) {
    std::string key = UpperCase(file_name);
    if (files_.count(key) != 0)
        return;
    auto item = std::make_unique<TFileItem>();
    item->FileName = key;
    item->Url = url;
    item->Path = path;
    item->Zip = zip;
    item->MiniServer = mini_server;
    item->DownKind = kind;
    files_.emplace(std::move(key), std::move(item));
}

// Returns a pointer into the map that stays valid while the entry exists, since entries are owned
// through unique_ptr.
const TFileItem* TFileDownManager::Find(const std::string& file_name) const {
    const auto it = files_.find(UpperCase(file_name));
    return it == files_.end() ? nullptr : it->second.get();
}

void RegisterDownIfNeedFiles(const catalogue::TServerInfo& info, TFileDownManager& files) {
    for (std::int32_t i = 0; i < info.UpdateItems().Count(); ++i) {
        const catalogue::TUpdateItem& item = info.UpdateItems().Items(i);
        if (item.Enable && item.DownType == catalogue::TutDownType::dtDownIfNeed)
            files.Add(item.FileName, item.Url, item.DownKind, item.Zip, false, item.Path);
    }
}

}  // namespace launcher::update
