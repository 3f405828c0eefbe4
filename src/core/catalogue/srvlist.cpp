/*
 * Parses the server list document into TSrvlist. InitServerLst clears the old groups, reads the
 * top-level text fields, builds one group per "serverGroup" element, then gives each group the
 * "serverData" entries whose tag matches it. RequireMember raises FormatError for each of the
 * three members that must exist.
 */
#include "core/catalogue/srvlist.hpp"

#include "core/catalogue/json_fields.hpp"
#include "core/common/error.hpp"

namespace launcher::catalogue {

namespace {

const Json& RequireMember(const Json& document, std::string_view key) {
    const Json* value = FindMember(document, key);
    if (!value)
        throw FormatError("the server list has no \"" + std::string(key) + "\"");
    return *value;
}

// "s<mainsrvid>-<srvRoot>", replaced by "srvip" when that is not empty.
std::string ServerAddress(const Json& server, const std::string& srv_root) {
    // Example: with srvRoot "example.net", an entry with no srvip and mainsrvid 12 gets
    // "s12-example.net".
    std::string address = ReadText(server, "srvip");
    if (!address.empty())
        return address;
    return "s" + std::to_string(ReadInt64(server, "mainsrvid")) + "-" + srv_root;
}

TServerItem_JSON ReadServer(const Json& server, const std::string& srv_root) {
    return TServerItem_JSON{
        .FColor = ReadText(server, "name_color"),
        .Fsrvip = ServerAddress(server, srv_root),
        .Fsrvid = ReadText(server, "srvid"),
        .Fsrvname = ReadText(server, "srvname"),
        .Fport = ReadText(server, "port"),
        .Fbeta = ReadText(server, "beta"),
        .Fstate = ReadText(server, "state"),
        .Furlsuffix = ReadText(server, "urlsuffix"),
        .Fmainsrvid = ReadInt32(server, "mainsrvid"),
        .FTag = ReadInt32(server, "tag"),
        .FConnected = false,
        .FHomePage = {},
    };
}

}  // namespace

const TServerItem_JSON* TServerGroupItem::GetItem(std::int32_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &server_data_[static_cast<std::size_t>(index)];
}

TServerGroupItem* TSrvlist::GetItem(std::int32_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return groups_[static_cast<std::size_t>(index)].get();
}

void TSrvlist::ClearServerGroupLst() {
    while (!groups_.empty())
        groups_.pop_back();
}

bool TSrvlist::InitServerLst(std::string_view text) {
    if (text.empty())
        return false;
    ClearServerGroupLst();
    const auto document = ParseJson(text);
    if (!document)
        return false;

    resURL_ = ReadText(*document, "resURL");
    sceneURL_ = ReadText(*document, "sceneURL");
    gmResURL_ = ReadText(*document, "gmResURL");
    resVer_ = ReadText(*document, "resVer");
    refer_ = ReadText(*document, "refer");
    srvRoot_ = ReadText(*document, "srvRoot");

    const Json& groups = RequireMember(*document, "serverGroup");
    // A "serverGroup" that is present but not an array creates no groups and is not an error,
    // unlike "serverData" below.
    if (groups.is_array()) {
        for (const Json& group : groups) {
            AddItem(std::make_unique<TServerGroupItem>(
                ReadText(group, "name"), ReadInt32(group, "tag"), ReadInt32(group, "hide")));
        }
    }
    // "custom" must exist, but a "custom" that is not an object just gives hideCopyright 0.
    custom_.hideCopyright = ReadInt32(RequireMember(*document, "custom"), "hideCopyright");

    const Json& servers = RequireMember(*document, "serverData");
    if (!servers.is_array())
        throw FormatError("\"serverData\" of the server list is not an array");
    // Groups form the outer loop. Entries keep document order within a group, an entry whose tag
    // matches two groups is added to both, and an entry matching no group is dropped.
    for (const auto& group : groups_) {
        for (const Json& server : servers) {
            // Example: "tag": 4294967296 reads as 0 for a group but keeps its value here, so it
            // matches no group. Entries whose state reads as 5, whether the number or "5", are
            // left out.
            if (ReadInt64(server, "tag") != group->Tag() || ReadInt32(server, "state") == 5) {
                continue;
            }
            group->AddItem(ReadServer(server, srvRoot_));
        }
    }
    return true;
}

}  // namespace launcher::catalogue
