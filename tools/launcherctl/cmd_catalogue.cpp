// catalogue: reads the two catalogue documents as the launcher does, and writes the disguised
// form of a mod information document.
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <vector>

#include "catalogue_fetch.hpp"
#include "catalogue_rules.hpp"
#include "command.hpp"
#include "core/catalogue/server_info.hpp"
#include "core/catalogue/substitution.hpp"
#include "release_signing.hpp"

namespace launcherctl {

namespace {

namespace catalogue = launcher::catalogue;
using Ordered = nlohmann::ordered_json;

// ordered_json keeps the members in the order listed here instead of sorting them.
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

// Every server TServerInfo loaded is listed in its own order, indexed from 0 to Count() - 1.
Ordered ResultJson(const catalogue::TServerInfo& info) {
    Ordered servers = Ordered::array();
    for (std::int32_t i = 0; i < info.ServerList().Count(); ++i) {
        servers.push_back(ServerJson(info.ServerList().Items(i)));
    }
    return Ordered{{"modinfo", ModinfoJson(info.Modinfo())}, {"servers", servers}};
}

// Reads and checks one file; the text when the launcher would accept it.
std::optional<std::string> CheckedFile(const std::string& path, bool modinfo, CheckReport& report) {
    // Findings go to a report of their own first, so HasErrors reflects only this file; they are
    // then appended to the shared report. A parse failure is itself an error, so the result is
    // then empty.
    std::string text = ReadFile(path);
    CheckReport own;
    if (const auto document = ParseCatalogueDocument(path, text, modinfo, own))
        (modinfo ? CheckModinfo : CheckServerList)(path, *document, own);
    report.Append(own);
    if (own.HasErrors())
        return std::nullopt;
    return text;
}

// The documents as files: what the launcher makes of them on standard output.
void CheckFiles(const Args& args, CheckReport& report) {
    const std::string modinfo_path = args.RequireOption("modinfo");
    const auto srvlist_path = args.Option("srvlist");
    // --srvlist given without a value is a usage error, not a missing file.
    if (srvlist_path && srvlist_path->empty())
        throw UsageError("missing FILE after --srvlist");
    const auto modinfo = CheckedFile(modinfo_path, true, report);
    const auto srvlist =
        srvlist_path ? CheckedFile(*srvlist_path, false, report) : std::optional<std::string>();
    // If either file has errors, nothing is printed. Leaving out --srvlist alone still prints the
    // mod information.
    if (!modinfo || (srvlist_path && !srvlist))
        return;
    catalogue::TServerInfo info;
    info.LoadModInfoFromJSONString(*modinfo);
    if (srvlist)
        info.LoadServerListFromJSONString(*srvlist);
    // The dump indents by 2. With the `replace` handler, invalid UTF-8 in a string is replaced
    // rather than throwing.
    std::cout << ResultJson(info).dump(2, ' ', false, Ordered::error_handler_t::replace) << '\n';
}

std::vector<std::string> Addresses(const Args& args) {
    // The main address comes first, then backup and backup2 in that order. CheckPublishedCatalogue
    // reads the list that way.
    std::vector<std::string> addresses{args.RequireOption("url")};
    for (const char* backup : {"backup", "backup2"}) {
        if (args.Option(backup))
            addresses.push_back(args.RequireOption(backup));
    }
    return addresses;
}

// All option combinations are checked before anything is fetched or read. --pub and --deep work
// only with --url, and --deep switches the block check from a sample to every block.
int Check(const Args& args) {
    if (args.Option("url") && args.Option("modinfo"))
        throw UsageError("give either --modinfo or --url");
    CheckReport report;
    if (args.Option("pub") && !args.Option("url"))
        throw UsageError("--pub goes with --url");
    if (args.Flag("deep") && !args.Option("url"))
        throw UsageError("--deep goes with --url");
    const std::vector<launcher::trust::PublicKey> keys =
        args.Option("pub") ? LoadPublicKeys(args.RequireOption("pub"), "--pub")
                           : std::vector<launcher::trust::PublicKey>();
    if (args.Option("url"))
        CheckPublishedCatalogue(Addresses(args), keys,
                                args.Flag("deep") ? BlockCheck::kEvery : BlockCheck::kSample,
                                report);
    else
        CheckFiles(args, report);
    // The exit status comes from Finish: 1 after an error, or after any finding with --strict.
    return report.Finish(args.Flag("strict"));
}

// Reads all of standard input and encodes it with a generator freshly seeded from random_device on
// each run.
int Disguise(const Args&) {
    std::mt19937 random(std::random_device{}());
    std::cout << catalogue::SubstitutionEncode(ReadAllStdin(), random);
    return 0;
}

// One statement each: chained with &&, GCC warns about the temporaries of the commands
// it would skip.
const bool registered = [] {
    RegisterCommand(
        {"catalogue check",
         "--modinfo FILE [--srvlist FILE] | --url URL [--backup URL] [--backup2 URL] "
         "[--pub NAME.pub|RW...[,NEXT.pub]] [--deep] [--strict]",
         "Checks the catalogue documents the launcher reads: local files, or the published "
         "catalogue fetched the way the launcher fetches it. Findings name the JSON path, or the "
         "line and column of broken JSON. Published signatures that expire within 14 days are "
         "warnings, expired ones errors.",
         {{"--modinfo FILE", "a mod information document (plain or disguised)"},
          {"--srvlist FILE", "a server list document"},
          {"--url URL",
           "the catalogue's main address, as the launcher's configuration names it; "
           "fetches every document, package and file the catalogue names; when winURL holds "
           "mod_tarn_manifest.json, each file it names (its size) and a sample of its blocks; "
           "each mirror listed in winMirrors the same way"},
          {"--backup URL", "the first backup address"},
          {"--backup2 URL", "the second backup address"},
          {"--pub NAME.pub|RW...[,NEXT.pub]",
           "with --url: check as a launcher packed with these keys (at most two) does; "
           "everything it refuses is an error: a signature missing, refused, made for another "
           "file or expired, a file without its signed sha256 and size or larger than it"},
          {"--deep", "with --url: fetch and check every block of the manifest's files, not a "
                     "sample"},
          {"--strict", "warnings count as errors (exit 1)"}},
         Check});
    RegisterCommand({"catalogue disguise",
                     "< MODINFO.json",
                     "Disguises a mod information document (UTF-8, on standard input) as the "
                     "catalogue server publishes it; writes it to standard output.",
                     {},
                     Disguise});
    // The lambda runs once during static initialisation and yields true for `registered`.
    return true;
}();

}  // namespace

}  // namespace launcherctl
