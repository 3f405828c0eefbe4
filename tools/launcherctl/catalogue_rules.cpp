/*
 * Checks the mod information and server list documents against the rules the launcher applies, and
 * records every finding in a CheckReport. ParseCatalogueDocument turns the text into JSON first,
 * and for mod information it retries after SubstitutionDecode; the caller then hands the parsed
 * document to CheckModinfo or CheckServerList. Both wrap the report in a DocumentReport, so each
 * finding is prefixed with the document name and a JSON path built by Member and Element.
 * CheckServerList collects the group tags before CheckServers counts the listed servers per tag,
 * and it uses those counts afterwards to flag groups that end up empty.
 */
#include "catalogue_rules.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/catalogue/substitution.hpp"
#include "core/common/address.hpp"
#include "core/update/self_update_script.hpp"
#include "core/update/update_path.hpp"

namespace launcherctl {

namespace {

namespace catalogue = launcher::catalogue;
using catalogue::FindMember;
using catalogue::Json;
using catalogue::ReadInt64;
using catalogue::ReadText;

// Findings of one document, each at a JSON path below "$".
class DocumentReport {
  public:
    // Only a reference to `name` is kept, so the caller's string must outlive this object.
    // CheckModinfo and CheckServerList keep it alive as their own parameter.
    DocumentReport(const std::string& name, CheckReport& report) : name_(name), report_(report) {}
    void Error(const std::string& path, const std::string& text) {
        report_.Error(name_ + ": " + path, text);
    }
    void Warn(const std::string& path, const std::string& text) {
        report_.Warn(name_ + ": " + path, text);
    }

  private:
    const std::string& name_;
    CheckReport& report_;
};

// For example, Member("$.modData[0]", "srvlist") gives "$.modData[0].srvlist".
std::string Member(const std::string& path, std::string_view key) {
    return path + "." + std::string(key);
}

// For example, Element("$.serverData", 2) gives "$.serverData[2]".
std::string Element(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// The port as the launcher converts it: the member's text as a whole 32-bit number.
std::optional<std::int32_t> PortOf(const Json& server) {
    // An empty result makes CheckServers warn about the port and leave the server uncounted.
    return catalogue::ParseInt32Text(ReadText(server, "port"));
}

// An empty Url warns once and skips the scheme test. Otherwise the scheme allowed depends on
// DownKind.
void CheckItemAddress(const Json& item, const std::string& path, DocumentReport& out) {
    const std::string url = ReadText(item, "Url");
    const std::int64_t kind = ReadInt64(item, "DownKind");
    const bool ftp = kind == 3;
    if (url.empty())
        out.Warn(Member(path, "Url"), "is empty: the item cannot be fetched");
    else if (ftp ? !launcher::HasAddressScheme(url, {"ftp", "ftps"}) : !IsWebAddress(url))
        out.Warn(Member(path, "Url"), std::string("is not an ") +
                                          (ftp ? "ftp:// or ftps://" : "http:// or https://") +
                                          " address");
}

// The rules are independent and only warn, so one item can gather several warnings. Only a
// non-object element stops the checks early.
void CheckUpdateItem(const Json& item, const std::string& path, const std::string& res_folder,
                     DocumentReport& out) {
    if (!item.is_object()) {
        out.Warn(path, "is not an object: the launcher skips it");
        return;
    }
    const std::int64_t kind = ReadInt64(item, "DownKind");
    if (kind < 0 || kind > 4)
        out.Warn(Member(path, "DownKind"), "is " + std::to_string(kind) +
                                               ", not a known kind (0 to 4): the item is skipped");
    const std::int64_t type = ReadInt64(item, "DownType");
    if (type < 0 || type > 2)
        out.Warn(Member(path, "DownType"),
                 "is " + std::to_string(type) + ", not a known type (0 to 2): never fetched");
    const std::string code = ReadText(item, "Code");
    // An empty Code is not flagged here; only non-empty text that fails IsDigestText is.
    if (!code.empty() && !IsDigestText(code))
        out.Warn(Member(path, "Code"), "is not 32 hexadecimal digits: the file never matches and "
                                       "is fetched at every start");
    const std::string file = ReadText(item, "FileName");
    // Any forward or back slash is refused, as are "." and "..". This keeps the name a single
    // component on either separator.
    if (file.empty() || file.find_first_of("/\\") != std::string::npos || file == "." ||
        file == "..")
        out.Warn(Member(path, "FileName"), "is not a plain file name: the launcher refuses it");
    // The item's Path is joined under the fixed root "/client/" together with the resource folder
    // and the file name. If IsInsideFolder finds the joined result outside that root, the item is
    // reported.
    const std::string home = "/client/";
    const std::string full =
        launcher::update::FullPath(home, res_folder, ReadText(item, "Path")) + file;
    if (!launcher::update::IsInsideFolder(home, full))
        out.Warn(Member(path, "Path"), "leaves the client folder: the launcher refuses the item");
    CheckItemAddress(item, path, out);
}

void CheckUpdateItems(const Json& document, DocumentReport& out) {
    const Json* items = FindMember(document, "updateItems");
    if (!items)
        return;
    if (!items->is_array()) {
        out.Warn("$.updateItems", "is not an array: the launcher ignores it");
        return;
    }
    // A present resFolder is used as read, even when its text is empty. Only a missing member
    // falls back to the default folder name.
    const std::string res_folder =
        FindMember(document, "resFolder") ? ReadText(document, "resFolder") : "VeskResource\\";
    // Each element is checked under its own path, "$.updateItems[0]", "$.updateItems[1]" and so
    // on.
    for (std::size_t i = 0; i < items->size(); ++i)
        CheckUpdateItem((*items)[i], Element("$.updateItems", i), res_folder, out);
}

// An empty LoginVerURL ends the check, because the other members only matter once an address is
// given.
void CheckLauncher(const Json& document, DocumentReport& out) {
    const Json* launcher = FindMember(document, "launcher");
    if (!launcher)
        return;
    const std::string path = "$.launcher";
    if (!launcher->is_object()) {
        out.Warn(path, "is not an object: the launcher ignores it");
        return;
    }
    const std::string url = ReadText(*launcher, "LoginVerURL");
    if (url.empty()) {
        out.Warn(Member(path, "LoginVerURL"), "is empty: the launcher never updates itself");
        return;
    }
    if (!IsWebAddress(url))
        out.Warn(Member(path, "LoginVerURL"), "is not an http:// or https:// address");
    else if (url.back() == '/')
        out.Warn(Member(path, "LoginVerURL"),
                 "ends in '/': it must name the new launcher file, not its folder");
    if (!IsDigestText(ReadText(*launcher, "LoginVerMD5")))
        out.Warn(Member(path, "LoginVerMD5"),
                 "is not 32 hexadecimal digits: the launcher never updates itself");
    if (!launcher::update::IsSafeScriptName(ReadText(*launcher, "LoginVerFile")))
        out.Warn(Member(path, "LoginVerFile"),
                 "is not a plain file name (no folders, quotes or shell characters): the "
                 "launcher refuses the update");
}

// Only the first mod is checked. An empty srvlist is an error because no server list can then be
// reached, while a malformed srvlist or winURL only warns.
void CheckMod(const Json& mod, DocumentReport& out) {
    const std::string path = "$.modData[0]";
    const std::string srvlist = ReadText(mod, "srvlist");
    if (srvlist.empty())
        out.Error(Member(path, "srvlist"), "is empty: the launcher finds no server list");
    else if (!IsWebAddress(srvlist))
        out.Warn(Member(path, "srvlist"), "is not an http:// or https:// address");
    const std::string win_url = ReadText(mod, "winURL");
    if (win_url.empty())
        out.Warn(Member(path, "winURL"), "is empty: the launcher finds no resource packages");
    else if (!IsWebAddress(win_url) || win_url.back() != '/')
        out.Warn(Member(path, "winURL"),
                 "is not an http:// or https:// address ending in '/': package addresses are "
                 "winURL followed by the file name");
}

// Servers of the list that reach the launcher's server tree, counted by group tag.
std::map<std::int64_t, int> CheckServers(const Json& servers, bool has_root,
                                         const std::map<std::int64_t, int>& groups,
                                         DocumentReport& out) {
    // Maps a group tag to the number of its servers that passed every rule.
    std::map<std::int64_t, int> listed;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const Json& server = servers[i];
        const std::string path = Element("$.serverData", i);
        if (!server.is_object()) {
            out.Warn(path, "is not an object: no server");
            continue;
        }
        // This is empty when the state text is not a whole 32-bit number.
        const auto state = catalogue::ParseInt32Text(ReadText(server, "state"));
        // Comparing the optional with 5 is true only when a state is present and equals 5. Such
        // servers skip every rule below, so they draw no warnings and are not counted.
        if (state == 5)
            continue;  // deliberately not listed
        const std::int64_t tag = ReadInt64(server, "tag");
        const auto port = PortOf(server);
        // The tag must be one of the group tags CheckServerList collected from serverGroup.
        if (!groups.count(tag))
            out.Warn(Member(path, "tag"), "is " + std::to_string(tag) +
                                              ", which names no group: the server is not shown");
        if (!port || *port < 1 || *port > 65535)
            out.Warn(Member(path, "port"),
                     "is not a number from 1 to 65535: the server is left out");
        if (!state)
            out.Warn(Member(path, "state"), "is not a whole number: the server is left out");
        // An empty srvip is allowed only when the list has a non-empty srvRoot.
        if (ReadText(server, "srvip").empty() && !has_root)
            out.Warn(Member(path, "srvip"),
                     "is empty and the list has no \"srvRoot\": the server has no address");
        // A server counts only when its tag, port and state all pass; an empty srvip warns but
        // does not stop the count. For example, tag 2, port 7000 and state "1" with a group tagged
        // 2 raises listed[2] by one.
        if (groups.count(tag) && port && *port >= 1 && *port <= 65535 && state)
            ++listed[tag];
    }
    return listed;
}

}  // namespace

// The length must be exactly 32. Each char is cast to unsigned char because isxdigit is undefined
// for negative values other than EOF.
bool IsDigestText(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

bool IsWebAddress(std::string_view text) {
    return launcher::HasAddressScheme(text, {"http", "https"});
}

// Plain JSON is tried first. Only mod information with non-empty text gets a second try through
// SubstitutionDecode. When both fail, the fault is located in the original text, so a disguised
// document reports a position in its disguised form.
std::optional<Json> ParseCatalogueDocument(const std::string& name, std::string_view text,
                                           bool modinfo, CheckReport& report) {
    if (auto document = catalogue::ParseJson(text))
        return document;
    if (modinfo && !text.empty()) {
        if (auto document = catalogue::ParseJson(catalogue::SubstitutionDecode(text)))
            return document;
    }
    const auto fault = catalogue::FindJsonFault(text);
    // This gives "name:line:column" when FindJsonFault locates the fault, and just the name
    // otherwise.
    const std::string where = fault ? name + ":" + std::to_string(fault->line) + ":" +
                                          std::to_string(fault->column)
                                    : name;
    report.Error(where, "not a JSON document" + (fault ? ": " + fault->reason : std::string()));
    return std::nullopt;
}

// The root must be an object. A problem with modData is reported, but it does not stop the
// updateItems and launcher checks that follow.
void CheckModinfo(const std::string& name, const Json& document, CheckReport& report) {
    DocumentReport out(name, report);
    if (!document.is_object()) {
        out.Error("$", "is not a JSON object");
        return;
    }
    const Json* mods = FindMember(document, "modData");
    // The nested condition reports the first reason that applies, in this order: missing, not an
    // array, then empty.
    if (!mods || !mods->is_array() || mods->empty()) {
        out.Error("$.modData", !mods ? "is missing" : !mods->is_array()
                                                          ? "is not an array"
                                                          : "is empty: the launcher finds no "
                                                            "server list");
    } else {
        CheckMod(mods->front(), out);
        if (mods->size() > 1)
            out.Warn("$.modData[1]", "is never read: the launcher uses the first mod only");
    }
    CheckUpdateItems(document, out);
    CheckLauncher(document, out);
}

// Each missing required member is its own error. The group and server checks continue only when
// serverGroup exists and serverData exists as an array.
void CheckServerList(const std::string& name, const Json& document, CheckReport& report) {
    DocumentReport out(name, report);
    if (!document.is_object()) {
        out.Error("$", "is not a JSON object");
        return;
    }
    for (const char* key : {"serverGroup", "custom", "serverData"}) {
        if (!FindMember(document, key))
            out.Error(Member("$", key), "is missing: the launcher refuses the whole list");
    }
    const Json* servers = FindMember(document, "serverData");
    if (servers && !servers->is_array())
        out.Error("$.serverData", "is not an array: the launcher refuses the whole list");
    const Json* custom = FindMember(document, "custom");
    if (custom && !custom->is_object())
        out.Warn("$.custom", "is not an object");
    const Json* groups = FindMember(document, "serverGroup");
    if (groups && !groups->is_array())
        out.Warn("$.serverGroup", "is not an array: the list has no groups");
    // When serverGroup is present but not an array, `tags` stays empty, so every server then warns
    // that its tag names no group.
    if (!groups || !servers || !servers->is_array())
        return;
    // emplace keeps the first index when tags repeat. Below, only whether a tag is present is
    // looked up.
    std::map<std::int64_t, int> tags;  // group tag -> index of its first group
    if (groups->is_array()) {
        for (std::size_t i = 0; i < groups->size(); ++i)
            tags.emplace(ReadInt64((*groups)[i], "tag"), static_cast<int>(i));
    }
    // A non-empty srvRoot lets servers leave srvip empty.
    const auto listed =
        CheckServers(*servers, !ReadText(document, "srvRoot").empty(), tags, out);
    if (groups->is_array()) {
        for (std::size_t i = 0; i < groups->size(); ++i) {
            // A group whose tag gained no count warns. Groups that share a tag warn or pass
            // together.
            if (!listed.count(ReadInt64((*groups)[i], "tag")))
                out.Warn(Element("$.serverGroup", i), "has no server the launcher lists");
        }
    }
    // This also fires when serverData is an empty array, or when every server was skipped or
    // failed.
    if (listed.empty())
        out.Warn("$.serverData", "lists no server: players see an empty server tree");
}

}  // namespace launcherctl
