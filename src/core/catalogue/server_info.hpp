#pragma once
// The launcher's catalogue: selectable servers, update items, security files, the operator's web
// addresses, the display defaults, the game-client and registration-form options, and the two
// parsed catalogue documents.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/catalogue/modinfo.hpp"
#include "core/catalogue/security_file.hpp"
#include "core/catalogue/server_item.hpp"
#include "core/catalogue/srvlist.hpp"
#include "core/catalogue/update_item.hpp"

namespace launcher::catalogue {

enum class TDisplaySize : std::uint8_t {
    dsNormal = 0,
    ds1024 = 1,
    ds800 = 2,
};

class TServerInfo {
  public:
    TServerInfo();
    TServerInfo(const TServerInfo&) = delete;
    TServerInfo& operator=(const TServerInfo&) = delete;
    // Destroys Modinfo, Srvlist, UpdateItems, ServerList and SecurityFiles, in that order.
    ~TServerInfo();

    TUpdateItems& UpdateItems() const { return *update_items_; }
    TServerList& ServerList() const { return *server_list_; }
    TSecurityFiles& SecurityFiles() const { return *security_files_; }
    TModinfo& Modinfo() const { return *modinfo_; }
    TSrvlist& Srvlist() const { return *srvlist_; }

    // Empties the update items, the servers, the web addresses and the mini-client values and
    // restores the display defaults. Keeps the documents, ResFolder, the security files and the
    // self-update, client and registration fields.
    void Clear();

    const std::string& ResFolder() const { return res_folder_; }
    // An empty folder stores "VeskResource\".
    void SetResFolder(const std::string& folder);

    // Update items in all, and those of each TutDownType, enabled or not.
    std::int32_t FileCount() const { return UpdateItems().Count(); }
    std::int32_t SysFileCount() const { return CountDownType(TutDownType::dtSystem); }
    std::int32_t BgFileCount() const { return CountDownType(TutDownType::dtBackground); }
    std::int32_t DownIfNeedFileCount() const { return CountDownType(TutDownType::dtDownIfNeed); }

    // Parses the mod information and takes its web addresses. Returns and throws as
    // TModinfo::InitModinfo.
    bool LoadModInfoFromJSONString(std::string_view text);
    // Parses the server list and appends its servers to ServerList, group by group, each group's
    // servers last first; a server whose port or state is not an integer text is left out.
    // Returns and throws as TSrvlist::InitServerLst; a rejected document appends nothing.
    bool LoadServerListFromJSONString(std::string_view text);

    std::string LoginURL;
    std::string PayURL;
    std::string HomeURL;
    std::string ContactURL;
    ITreeNode* Node = nullptr;
    std::string MiniURL;
    bool ClassicsUI = true;
    bool FullScreen = false;
    bool VBlank = true;
    bool Do3D = true;
    TDisplaySize DisplaySize = TDisplaySize::ds1024;
    std::string MiniPwd;
    bool EnabledMini = false;
    bool LoginVerZip = false;
    std::string LoginVerMD5;
    // Digest and size in bytes (0: not named) of the fetched file itself (the package when
    // LoginVerZip is set); both required by a launcher with release keys.
    std::string LoginVerSha256;
    std::int64_t LoginVerSize = 0;
    TupDownKind LoginVerKind = TupDownKind::dkHttp;
    std::string LoginVerURL;  // empty: no self-update check
    std::string LoginVerFile;
    std::uint8_t ClientType = 0;
    bool AutoClientType = true;
    std::uint8_t MaxClient = 3;
    std::uint8_t AssistantKind = 0;
    bool CreateShortCut = true;
    std::string ClientFileName = "Game.exe";
    // Account registration form: Show* shows a field, *Req requires it.
    bool IDLetterNum = false;
    bool IDFirstLetter = false;
    bool IDShowName = true;
    bool IDNameReq = false;
    bool IDShowBirth = true;
    bool IDBirthReq = false;
    bool IDQSReq = false;
    bool IDShowQS = true;
    bool IDQQReq = false;
    bool IDMailReq = false;
    bool IDShowMobile = true;
    bool IDMobileReq = false;
    bool IDShowID = true;
    bool IDShowQQ = true;
    bool IDIDReq = false;
    bool IDShowMail = true;
    std::string SrvListurl;

  private:
    std::int32_t CountDownType(TutDownType type) const;
    void AppendGroupServers(const TServerGroupItem& group);

    std::unique_ptr<TUpdateItems> update_items_;
    std::unique_ptr<TServerList> server_list_;
    std::string res_folder_;
    std::unique_ptr<TSecurityFiles> security_files_;
    std::unique_ptr<TModinfo> modinfo_;
    std::unique_ptr<TSrvlist> srvlist_;
};

}  // namespace launcher::catalogue
