/*
 * Owns the catalogue's collections and both parsed documents, and turns those documents into flat
 * fields and a list of servers. LoadModInfoFromJSONString parses through TModinfo, copies its web
 * addresses, then calls ReadModInfoExtras. LoadServerListFromJSONString lets TSrvlist build its
 * groups, then flattens each group into TServerItem objects. The three collections are created
 * with this object passed as their owner.
 */
#include "core/catalogue/server_info.hpp"

#include "core/catalogue/json_fields.hpp"
#include "core/catalogue/modinfo_extras.hpp"

namespace launcher::catalogue {

TServerInfo::TServerInfo()
    : update_items_(std::make_unique<TUpdateItems>(this)),
      server_list_(std::make_unique<TServerList>(this)),
      security_files_(std::make_unique<TSecurityFiles>(this)),
      modinfo_(std::make_unique<TModinfo>()),
      srvlist_(std::make_unique<TSrvlist>()) {}

TServerInfo::~TServerInfo() {
    // The teardown order is set explicitly here. Reverse member order would instead destroy
    // srvlist_ first and update_items_ last.
    modinfo_.reset();
    srvlist_.reset();
    update_items_.reset();
    server_list_.reset();
    security_files_.reset();
}

void TServerInfo::Clear() {
    UpdateItems().Clear();
    ServerList().Clear();
    LoginURL.clear();
    PayURL.clear();
    HomeURL.clear();
    ContactURL.clear();
    MiniPwd.clear();
    MiniURL.clear();
    ClassicsUI = true;
    FullScreen = false;
    VBlank = true;
    Do3D = true;
    DisplaySize = TDisplaySize::ds1024;
    EnabledMini = false;
    AssistantKind = 0;
}

void TServerInfo::SetResFolder(const std::string& folder) {
    res_folder_ = folder.empty() ? "VeskResource\\" : folder;
}

std::int32_t TServerInfo::CountDownType(TutDownType type) const {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < UpdateItems().Count(); ++i) {
        if (UpdateItems().Items(i).DownType == type)
            ++count;
    }
    return count;
}

bool TServerInfo::LoadModInfoFromJSONString(std::string_view text) {
    const auto document = ParseModinfoDocument(text);
    // The web addresses are copied even when parsing fails, so they then take whatever the mod
    // held from an earlier load. If InitModinfoDocument throws, neither the addresses nor the
    // extras are taken.
    if (document)
        Modinfo().InitModinfoDocument(*document);
    LoginURL = Modinfo().NoticeUrl();
    PayURL = Modinfo().HomeUrl();
    HomeURL = Modinfo().HomeUrl();
    ContactURL = Modinfo().HelpUrl();
    if (document)
        ReadModInfoExtras(*document, *this);
    return document.has_value();
}

bool TServerInfo::LoadServerListFromJSONString(std::string_view text) {
    if (!Srvlist().InitServerLst(text))
        return false;
    for (std::int32_t i = 0; i < Srvlist().Count(); ++i)
        AppendGroupServers(*Srvlist().GetItem(i));
    return true;
}

void TServerInfo::AppendGroupServers(const TServerGroupItem& group) {
    // Walking from the last index down means the group's last server is appended first.
    for (std::int32_t i = group.Count() - 1; i >= 0; --i) {
        const TServerItem_JSON& entry = *group.GetItem(i);
        const auto port = ParseInt32Text(entry.Fport);
        const auto state = ParseInt32Text(entry.Fstate);
        if (!port || !state)
            continue;
        TServerItem& server = ServerList().Add();
        server.GroupName = group.Name();
        server.DisplayName = entry.Fsrvname;
        server.Host = entry.Fsrvip;
        server.Port = *port;
        server.Srvid = entry.Fsrvid;
        server.State = *state;
        server.ImageIndex = 1;
    }
}

}  // namespace launcher::catalogue
