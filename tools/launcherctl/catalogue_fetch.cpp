/*
 * Checks a published catalogue by fetching what a launcher fetches and recording in a CheckReport
 * what would fail for players: errors for what a launcher cannot do without, warnings for the
 * rest. CheckPublishedCatalogue drives one CatalogueFetch in a fixed order: the mod information
 * (the first acceptable of the given addresses), its server list, the packages and release
 * manifest at each base address, the files at mirrors the manifests add, then the signed records,
 * update items and launcher program. Every catalogue document goes through Document and Signed, so
 * with keys its signature is checked too; files get a HEAD and a check against their signed size.
 */
#include "catalogue_fetch.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue_rules.hpp"
#include "core/catalogue/json_fields.hpp"
#include "core/catalogue/server_info.hpp"
#include "core/common/error.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/file_digest.hpp"
#include "core/update/manifest.hpp"
#include "core/update/mirrors.hpp"
#include "core/update/upgrade_plan.hpp"
#include "platform/http/http.hpp"
#include "published_signatures.hpp"

namespace launcherctl {

namespace {

namespace catalogue = launcher::catalogue;
namespace trust = launcher::trust;
namespace update = launcher::update;
using catalogue::Json;
using catalogue::ReadText;
using launcher::platform::Http;
using launcher::platform::HttpResult;

// Uses the Content-Length header's text as sent, e.g. "1048576" gives "1048576 bytes".
std::string Size(const HttpResult& result) {
    const auto length = result.Header("Content-Length");
    return length ? *length + " bytes" : "size not announced";
}

class CatalogueFetch {
  public:
    // The signature checker records into the same report as this class, so all findings land in
    // one place.
    CatalogueFetch(const std::vector<trust::PublicKey>& keys, CheckReport& report)
        : signatures_(keys, report), report_(report) {}

    // The body of a document, or nothing after recording why it could not be fetched or, with
    // keys, why a launcher with them refuses it. Every catalogue document passes through here.
    std::optional<std::string> Document(const std::string& url, bool required) {
        HttpResult result = http_.Get(url);
        if (!result.Ok()) {
            Record(required, url, "cannot be fetched: " + result.FailureText());
            return std::nullopt;
        }
        return Signed(url, std::move(result.body), required);
    }

    // The body fetched from `url` when a launcher with the keys accepts it beside its signature.
    std::optional<std::string> Signed(const std::string& url, std::string body, bool required) {
        // The line is printed before the signature is checked, so a body later refused still shows
        // as fetched.
        std::cout << "fetched " << url << " (" << body.size() << " bytes)\n";
        // A failed signature fetch is passed on as no signature with its failure text; Accepts
        // decides whether that refuses the document.
        const HttpResult signature = http_.Get(trust::SignatureAddress(url));
        if (!signatures_.Accepts(url, body,
                                 signature.Ok() ? std::optional(signature.body) : std::nullopt,
                                 signature.FailureText(), required))
            return std::nullopt;
        return body;
    }

    // HEAD of a file. A keyed launcher stops its transfer at `signed_size`.
    void File(const std::string& url, bool required, const std::string& consequence,
              std::int64_t signed_size) {
        // Only headers are fetched; the file itself is not downloaded here.
        const HttpResult result = http_.Head(url);
        if (!result.Ok()) {
            Record(required, url, "cannot be fetched: " + result.FailureText() + consequence);
            return;
        }
        std::cout << "found " << url << " (" << Size(result) << ")\n";
        // The size check runs only when the server announces a length.
        if (const auto announced = result.ContentLength())
            signatures_.RefusesSize(url, *announced, signed_size);
    }

    struct Chosen {
        std::string url;
        Json document;
    };

    // The first address whose mod information the launcher accepts.
    std::optional<Chosen> Modinfo(const std::vector<std::string>& addresses) {
        // Every address is fetched and checked, even after one is chosen, so the report covers
        // them all; each address's findings go to its own report first so that HasErrors judges
        // that address alone. Example: A cannot be fetched and B passes; A is warned about, B is
        // chosen, and a later C is still checked but not chosen.
        std::optional<Chosen> chosen;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const auto body = Document(addresses[i], false);
            if (!body)
                continue;
            CheckReport own;
            auto document = ParseCatalogueDocument(addresses[i], *body, true, own);
            if (document)
                CheckModinfo(addresses[i], *document, own);
            report_.Append(own);
            if (!own.HasErrors() && !chosen) {
                if (i > 0)
                    report_.Warn(addresses[0], "fails: players see the fallback messages first");
                chosen = Chosen{addresses[i], std::move(*document)};
            }
        }
        if (!chosen)
            report_.Error(addresses[0], "no address gives a usable mod information document: "
                                        "\"获取登陆器列表失败...\"");
        return chosen;
    }

    // The server list is required, so failing to fetch it is an error.
    void ServerList(const std::string& url) {
        if (const auto body = Document(url, true)) {
            if (const auto document = ParseCatalogueDocument(url, *body, false, report_))
                CheckServerList(url, *document, report_);
        }
    }

    void Packages(const std::string& win_url, const std::string& res_ver) {
        const std::string version_url = win_url + std::string(update::kVersionDocument);
        std::vector<update::PackageJobSpec> published;
        // The version document is optional; when present, its published package list supplies the
        // signed sizes below.
        if (const auto body = Document(version_url, false)) {
            signatures_.CheckVersionDocument(version_url, *body);
            published = update::PublishedPackages(*body);
            if (const auto document = ParseCatalogueDocument(version_url, *body, false, report_);
                document && ReadText(*document, "version").empty())
                report_.Warn(version_url + ": $.version", "is missing: no patch is ever fetched");
        }
        // The signed size of a package by file name, 0 when no published entry names it, as when
        // the version document is missing.
        const auto signed_size = [&](std::string_view name) {
            for (const update::PackageJobSpec& spec : published) {
                if (spec.file_name == name)
                    return spec.size;
            }
            return std::int64_t{0};
        };
        // The address is the base, the package name and resVer appended as they stand; a missing
        // full package is an error, a missing patch package only a warning.
        File(win_url + std::string(update::kFullPackage) + res_ver, true,
             ": every fresh install fails", signed_size(update::kFullPackage));
        File(win_url + std::string(update::kPatchPackage) + res_ver, false,
             ": every fresh install shows a red line", signed_size(update::kPatchPackage));
    }

    // A launcher uses a manifest in place of the packages when one is published; without it
    // (or when it cannot be fetched) the packages serve. The manifest read, if any.
    std::optional<update::Manifest> ReleaseManifest(const std::string& win_url, BlockCheck blocks) {
        const std::string url = win_url + std::string(update::kManifestDocument);
        HttpResult result = http_.Get(url);
        // Only 404 means no manifest is published and is plain output; any other failure is a
        // warning, since launchers fall back to the packages either way.
        if (result.status == 404) {
            std::cout << "no release manifest at " << url << ": launchers use the packages\n";
            return std::nullopt;
        }
        if (!result.Ok()) {
            report_.Warn(url, "cannot be fetched: " + result.FailureText() +
                                  ": launchers use the packages");
            return std::nullopt;
        }
        // A fetched manifest must pass its signature check; Signed records any refusal.
        const auto body = Signed(url, std::move(result.body), true);
        if (!body)
            return std::nullopt;
        try {
            update::Manifest manifest = update::ReadManifest(*body);
            // Its files are checked as served from this base.
            CheckManifestFiles(manifest, win_url, blocks, report_);
            return manifest;
        } catch (const launcher::FormatError& error) {
            report_.Error(url, std::string("cannot be read: ") + error.what() +
                                   ": launchers show \"更新清单无法读取\" and update nothing");
            return std::nullopt;
        }
    }

    // Only enabled items with web addresses are probed, each with its catalogue Size as the signed
    // size; failures are warnings.
    void UpdateItems(const catalogue::TServerInfo& info) {
        for (std::int32_t i = 0; i < info.UpdateItems().Count(); ++i) {
            const catalogue::TUpdateItem& item = info.UpdateItems().Items(i);
            if (item.Enable && IsWebAddress(item.Url))
                File(item.Url, false, ": the item fails on every start", item.Size);
        }
    }

    void Launcher(const catalogue::TServerInfo& info) {
        const std::string& url = info.LoginVerURL;
        const std::string& expected = info.LoginVerMD5;
        if (!IsWebAddress(url) || !IsDigestText(expected))
            return;  // the launcher fetches nothing either; the rules said why
        // The name carries the process id, so separate launcherctl processes write separate files.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() /
            ("launcherctl-check-" + std::to_string(::getpid()));
        // Both digests and the size are taken before the file is removed; a failed size read is
        // ignored.
        const HttpResult result = http_.Download(url, file);
        const auto digest = update::FileDigestHex(file, update::DigestKind::kMd5);
        const auto sha256 = update::FileDigestHex(file, update::DigestKind::kSha256);
        std::error_code ignored;
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, ignored));
        std::filesystem::remove(file, ignored);
        // A failed download or an unreadable file is an error.
        if (!result.Ok() || !digest) {
            report_.Error(url, "cannot be fetched: " + result.FailureText() +
                                   ": \"登陆器更新失败：\" on every start");
            return;
        }
        std::cout << "fetched " << url << " (MD5 " << *digest << ")\n";
        // The MD5 comparison is skipped when LoginVerZip is set.
        if (!info.LoginVerZip && !update::SameDigest(*digest, expected))
            report_.Error(url, "has MD5 " + *digest + ", not LoginVerMD5 " + expected +
                                   ": the launcher refuses it on every start");
        // A transfer stopped at the signed size never reaches the digest check.
        if (!signatures_.RefusesSize(url, size, info.LoginVerSize))
            signatures_.CheckDigest(url, sha256, info.LoginVerSha256);
    }

    void Records(const std::string& url, const catalogue::TServerInfo& info) {
        signatures_.CheckModinfoRecords(url, info);
    }

  private:
    void Record(bool error, const std::string& where, const std::string& text) {
        if (error)
            report_.Error(where, text);
        else
            report_.Warn(where, text);
    }
    PublishedSignatures signatures_;
    CheckReport& report_;
    Http http_;
};

}  // namespace

void CheckPublishedCatalogue(const std::vector<std::string>& addresses,
                             const std::vector<launcher::trust::PublicKey>& keys,
                             BlockCheck blocks, CheckReport& report) {
    CatalogueFetch fetch(keys, report);
    const auto chosen = fetch.Modinfo(addresses);
    if (!chosen)
        return;
    // info is rebuilt from the chosen document's JSON, so the later checks see the fields as the
    // launcher parses them.
    catalogue::TServerInfo info;  // the accepted mod information, as the launcher reads it
    info.LoadModInfoFromJSONString(chosen->document.dump());
    // Only the first modData entry gives the server list and winURL.
    const Json& mod = chosen->document["modData"][0];
    fetch.ServerList(ReadText(mod, "srvlist"));
    // winURL and each mirror serve the same files: a launcher may take any of them from any.
    std::vector<std::string> bases;
    // An empty winURL leaves no bases, so no packages or manifests are checked; otherwise the
    // bases are the addresses RunMirrors derives from winURL and its listed mirrors.
    if (const std::string win_url = ReadText(mod, "winURL"); !win_url.empty()) {
        for (const catalogue::MirrorEntry& mirror :
             update::RunMirrors(win_url, info.Modinfo().WinMirrors()))
            bases.push_back(mirror.url);
    }
    for (const std::string& base : bases)
        fetch.Packages(base, ReadText(chosen->document, "resVer"));
    // Each manifest is kept with the base that served it, so its own mirrors can be checked
    // against it and its address named in findings.
    std::vector<std::pair<std::string, update::Manifest>> manifests;  // by the base serving it
    for (const std::string& base : bases) {
        if (auto manifest = fetch.ReleaseManifest(base, blocks))
            manifests.emplace_back(base, std::move(*manifest));
    }
    // A manifest's own mirrors serve only its files: launchers learn of them from the manifest.
    for (const auto& [at, manifest] : manifests) {
        for (const catalogue::MirrorEntry& mirror : manifest.mirrors) {
            // A mirror already among the bases, or added by an earlier manifest, is skipped, so
            // each address is checked once.
            if (std::find(bases.begin(), bases.end(), mirror.url) != bases.end())
                continue;
            bases.push_back(mirror.url);
            CheckManifestFiles(manifest, mirror.url, blocks, report,
                               at + std::string(update::kManifestDocument));
        }
    }
    // These three run last, against the chosen document's info only.
    fetch.Records(chosen->url, info);
    fetch.UpdateItems(info);
    fetch.Launcher(info);
}

}  // namespace launcherctl
