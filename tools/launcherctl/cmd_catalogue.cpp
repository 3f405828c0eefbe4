// catalogue: reads the two catalogue documents as the launcher does, and writes the disguised
// form of a mod information document.
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>

#include "command.hpp"
#include "core/catalogue/server_info.hpp"
#include "core/catalogue/substitution.hpp"
#include "core/common/error.hpp"

namespace launcherctl {

namespace {

namespace catalogue = launcher::catalogue;
using Ordered = nlohmann::ordered_json;

Ordered ModinfoJson(const catalogue::TModinfo& info) {
    const catalogue::TModDateItem& mod = info.ModeItemAray;
    return Ordered{
        {"resURL", info.resURL},
        {"resVer", info.resVer},
        {"refer", info.refer},
        {"urlsuffix", info.urlsuffix},
        {"currVersion", info.currVersion},
        {"reviewVersion", info.reviewVersion},
        {"ModeItemAray",
         {{"id", mod.id},
          {"name", mod.name},
          {"logo", mod.logo},
          {"srvlist", mod.srvlist},
          {"operid", mod.operid},
          {"winURL", mod.winURL},
          {"noticeURL", mod.noticeURL},
          {"homeURL", mod.homeURL},
          {"helpURL", mod.helpURL}}},
    };
}

Ordered ServerJson(const catalogue::TServerItem& server) {
    return Ordered{
        {"Port", server.Port},
        {"Host", server.Host},
        {"ServerName", server.ServerName},
        {"GroupName", server.GroupName},
        {"Key", server.Key},
        {"DisplayName", server.DisplayName},
        {"ImageIndex", server.ImageIndex},
        {"Active", server.Active},
        {"Srvid", server.Srvid},
        {"State", server.State},
        {"StateText", server.StateText()},
        {"IP", server.IP},
    };
}

void LoadModinfo(catalogue::TServerInfo& info, const std::string& path) {
    if (!info.LoadModInfoFromJSONString(ReadFile(path))) {
        throw launcher::FormatError(path + " is neither a JSON document nor a disguised one");
    }
    // The launcher treats a document without a server list address as a failed fetch.
    if (info.Modinfo().ServerLstUrl().empty()) {
        throw launcher::FormatError(path + " names no server list (\"modData\"[0].\"srvlist\")");
    }
}

int Check(const Args& args) {
    catalogue::TServerInfo info;
    LoadModinfo(info, args.RequireOption("modinfo"));
    if (const auto srvlist = args.Option("srvlist")) {
        if (srvlist->empty())
            throw UsageError("missing FILE after --srvlist");
        if (!info.LoadServerListFromJSONString(ReadFile(*srvlist))) {
            throw launcher::FormatError(*srvlist + " is not a JSON document");
        }
    }
    Ordered servers = Ordered::array();
    for (std::int32_t i = 0; i < info.ServerList().Count(); ++i) {
        servers.push_back(ServerJson(info.ServerList().Items(i)));
    }
    const Ordered result{{"modinfo", ModinfoJson(info.Modinfo())}, {"servers", servers}};
    std::cout << result.dump(2, ' ', false, Ordered::error_handler_t::replace) << '\n';
    return 0;
}

int Disguise(const Args&) {
    std::mt19937 random(std::random_device{}());
    std::cout << catalogue::SubstitutionEncode(ReadAllStdin(), random);
    return 0;
}

const bool registered =
    RegisterCommand({"catalogue check", "--modinfo FILE [--srvlist FILE]", Check}) &&
    RegisterCommand(
        {"catalogue disguise", "(a mod information document, UTF-8, on standard input)", Disguise});

}  // namespace

}  // namespace launcherctl
