#pragma once
// TFileDownManager: the registry of files that are fetched only when needed. Entries are keyed
// by the upper-case file name; the first registration of a name wins.

#include <map>
#include <memory>
#include <string>

#include "core/catalogue/server_info.hpp"

namespace launcher::update {

enum class TFileState { ftNormal, ftDowning, ftDowned };

struct TFileItem {
    std::string FileName;  // upper case, also the key
    TFileState State = TFileState::ftNormal;
    std::string Url;
    std::string Path;
    bool Zip = false;
    bool MiniServer = false;
    catalogue::TupDownKind DownKind = catalogue::TupDownKind::dkHttp;
};

class TFileDownManager {
  public:
    void Add(const std::string& file_name, const std::string& url, catalogue::TupDownKind kind,
             bool zip, bool mini_server, const std::string& path);
    // The entry of that name in any letter case, or none.
    const TFileItem* Find(const std::string& file_name) const;
    std::size_t Count() const { return files_.size(); }

  private:
    std::map<std::string, std::unique_ptr<TFileItem>> files_;
};

// Registers every enabled download-if-needed item of `info`, in collection order.
void RegisterDownIfNeedFiles(const catalogue::TServerInfo& info, TFileDownManager& files);

}  // namespace launcher::update
