#include "core/update/manifest_update.hpp"

#include <fstream>
#include <functional>
#include <iterator>
#include <future>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/common/bytes.hpp"
#include "core/common/error.hpp"
#include "core/common/parallel.hpp"
#include "core/common/replace_file.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/block_digests.hpp"
#include "core/update/manifest.hpp"
#include "core/update/manifest_install.hpp"
#include "core/update/manifest_journal.hpp"
#include "core/update/manifest_plan.hpp"
#include "core/update/release_checks.hpp"
#include "core/update/transfer_rate.hpp"
#include "core/update/upgrade_plan.hpp"
#include "core/update/version_check.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

// Files built at once: while one waits for the network, another is checked and written. More
// gained nothing measurable on two cores.
constexpr std::size_t kFilesAtOnce = 2;

// The version the client's copy names; empty when there is no readable copy.
std::string LocalVersion(const fs::path& folder) {
    std::ifstream in(folder / kVersionDocument, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return {};
    const auto version = document.find("version");
    return version != document.end() && version->is_string() ? version->get<std::string>() : "";
}

class ManifestRun {
  public:
    ManifestRun(const ManifestRunSettings& settings, MirrorChoice& mirrors,
                PackageServices& services, PipelineShared& shared,
                const std::atomic<bool>& cancel, const Manifest& manifest,
                const std::string& manifest_text, DigestCache& cache, FolderStamps& stamps)
        : settings_(settings),
          mirrors_(mirrors),
          services_(services),
          shared_(shared),
          cancel_(cancel),
          manifest_(manifest),
          cache_(cache),
          stamps_(stamps),
          journal_(settings.client_dir, Sha256Hex(manifest_text.data(), manifest_text.size())) {}

    ManifestOutcome Run() {
        shared_.SetStatusText("正在检查客户端文件...");
        const ManifestPlan plan = Plan();
        if (!cancel_ && HasRoom(plan))
            Install(plan);
        cache_.Save();
        outcome_.fetched_bytes = fetched_;
        outcome_.files_read = cache_.FilesRead();
        if (!cancel_ && outcome_.errors.empty())
            Complete();
        return std::move(outcome_);
    }

  private:
    ManifestPlan Plan() {
        return PlanManifest(
            manifest_,
            [&](const ManifestFile& file) -> std::optional<FileDigests> {
                const std::optional<FileStamp> stamp = stamps_.Of(file.path);
                const std::optional<FileStamp> installed = journal_.Installed(file.path);
                if (installed && stamp == installed)
                    return FileDigests{file.size, file.sha256, file.blocks};
                if (cancel_)
                    return std::nullopt;
                return cache_.Digests(file.path, settings_.client_dir, stamp,
                                      manifest_.block_size, settings_.repair, &cancel_);
            },
            [&](const ManifestFile& file) { return journal_.VerifiedBlocks(file.path); },
            // Reading every file is worth two threads; looking each up in the cache is not
            // worth their locks.
            settings_.repair ? 2 : 1);
    }

    // Every planned file is built whole beside the old one before it replaces it: the sum of
    // their sizes is what the disk must hold, at most.
    bool HasRoom(const ManifestPlan& plan) {
        const std::optional<std::int64_t> free =
            settings_.free_space ? settings_.free_space(settings_.client_dir) : std::nullopt;
        if (!free || *free >= plan.write_bytes)
            return true;
        outcome_.errors.push_back("磁盘空间不足：需要 " + MegabytesText(plan.write_bytes) +
                                  " MB，可用 " + MegabytesText(*free) + " MB");
        return false;
    }

    // The red lines keep the plan's order, whichever thread built the file.
    void Install(const ManifestPlan& plan) {
        shared_.plan_total = plan.fetch_bytes;
        shared_.plan_done = 0;
        shared_.SetStatusText("需要下载 " + MegabytesText(plan.fetch_bytes) + " MB");
        std::vector<std::optional<std::string>> failures(plan.files.size());
        const std::size_t started = ForEachIndex(
            plan.files.size(), kFilesAtOnce,
            [&](std::size_t i, std::size_t worker) {
                failures[i] = InstallOne(plan.files[i], worker == 0);
            },
            [this] { return cancel_.load(); });
        for (std::size_t i = 0; i < started; ++i) {
            if (!failures[i])
                ++outcome_.files_installed;
            else if (!cancel_)
                outcome_.errors.push_back("更新失败：" + plan.files[i].file->path + " (" +
                                          *failures[i] + ")");
        }
    }

    // The bar of the current file follows the files of the leading thread. Nothing may escape
    // a thread of its own: a failure is the file's red line.
    std::optional<std::string> InstallOne(const FilePlan& file, bool leads) {
        if (leads) {
            shared_.file_total = file.fetch_bytes;
            shared_.file_done = 0;
        }
        try {
            const InstallContext context{
                manifest_, settings_.client_dir, mirrors_, services_, journal_, cache_, cancel_,
                [this, leads](std::int64_t bytes) { Fetched(bytes, leads); }};
            return InstallFile(context, file);
        } catch (const std::exception& error) {
            return error.what();
        }
    }

    // The UI turns these counts into the download line, with speed and time left.
    void Fetched(std::int64_t bytes, bool leads) {
        fetched_ += bytes;
        if (leads)
            shared_.file_done += bytes;
        shared_.plan_done += bytes;
    }

    // Only now does the client's version move on. A copy that cannot be written only makes the
    // next start check the files again, which the cache makes cheap.
    void Complete() {
        journal_.Finish();
        try {
            ReplaceFile(settings_.client_dir / kVersionDocument,
                        {nlohmann::json{{"version", manifest_.version}}.dump()});
        } catch (const IoError&) {
        }
        outcome_.complete = true;
        const std::string what = settings_.repair ? "修复完成：" : "更新完成：";
        const std::string done = settings_.repair ? " 个文件已修复" : " 个文件已更新";
        outcome_.notes.push_back(what + std::to_string(outcome_.files_installed) + done +
                                 "，下载 " + MegabytesText(outcome_.fetched_bytes) + " MB");
    }

    const ManifestRunSettings& settings_;
    MirrorChoice& mirrors_;
    PackageServices& services_;
    PipelineShared& shared_;
    const std::atomic<bool>& cancel_;
    const Manifest& manifest_;
    DigestCache& cache_;
    FolderStamps& stamps_;
    ManifestJournal journal_;
    std::atomic<std::int64_t> fetched_{0};
    ManifestOutcome outcome_;
};

// The refusal of a keyed launcher, or nothing.
std::optional<std::string> Refusal(const std::string& text, const std::string& address,
                                   PackageServices& services, const std::atomic<bool>& cancel) {
    const trust::ReleasePolicy& policy = trust::ActivePolicy();
    if (!policy.Required())
        return std::nullopt;
    const trust::DocumentCheck check = policy.CheckDocument(
        ToBytes(text), services.FetchText(trust::SignatureAddress(address), cancel),
        kManifestDocument);
    if (check.Accepted())
        return std::nullopt;
    return DocumentRefusedLine(address, check, "更新清单");
}

// What the client folder holds, as far as the cache knows it: read while the manifest is
// fetched and read, which for a large client take milliseconds each.
struct LocalFiles {
    std::unique_ptr<DigestCache> cache;
    std::unique_ptr<FolderStamps> stamps;
};

LocalFiles LookAtLocalFiles(const ManifestRunSettings& settings) {
    LocalFiles files{std::make_unique<DigestCache>(settings.digest_cache),
                     std::make_unique<FolderStamps>(settings.client_dir)};
    files.stamps->TakeAhead(files.cache->Paths());
    return files;
}

bool Needed(const ManifestRunSettings& settings, const Manifest& manifest,
            const std::string& local_version) {
    std::error_code error;
    return settings.repair || manifest.version != local_version ||
           ManifestJournal::Exists(settings.client_dir) ||
           !fs::exists(settings.client_dir / kGameExecutable, error);
}

// The manifest's text and address from the first mirror serving one a keyed launcher accepts.
// Nothing when no mirror serves one; a refusal when every one served was refused.
struct PublishedManifest {
    std::optional<std::string> text;
    std::string address;
    std::optional<std::string> refusal;
};

PublishedManifest FetchManifest(MirrorChoice& mirrors, PackageServices& services,
                                const std::atomic<bool>& cancel) {
    PublishedManifest published;
    FromMirrors(
        mirrors,
        [&](std::size_t mirror, std::int64_t& bytes) -> std::optional<std::string> {
            const std::string address = mirrors.Base(mirror) + std::string(kManifestDocument);
            std::optional<std::string> text = services.FetchText(address, cancel);
            if (!text)
                return "not fetched";
            if (auto refusal = Refusal(*text, address, services, cancel)) {
                published.refusal = refusal;
                return refusal;
            }
            bytes = static_cast<std::int64_t>(text->size());
            published = {std::move(text), address, std::nullopt};
            return std::nullopt;
        },
        cancel, false);
    return published;
}

// The mod information's mirrors come first, so an address the manifest lists too keeps the
// priority the operator can change without publishing a release.
std::vector<catalogue::MirrorEntry> FileMirrors(const ManifestRunSettings& settings,
                                                const Manifest& manifest) {
    std::vector<catalogue::MirrorEntry> listed = settings.listed_mirrors;
    listed.insert(listed.end(), manifest.mirrors.begin(), manifest.mirrors.end());
    return RunMirrors(settings.win_url, listed);
}

}  // namespace

std::optional<std::int64_t> FreeSpace(const fs::path& folder) {
    std::error_code error;
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        const fs::space_info space = fs::space(at, error);
        if (!error)
            return static_cast<std::int64_t>(space.available);
        if (at == at.parent_path())
            break;
    }
    return std::nullopt;
}

std::optional<ManifestOutcome> RunManifestUpdate(const ManifestRunSettings& settings,
                                                 PackageServices& services,
                                                 PipelineShared& shared,
                                                 const std::atomic<bool>& cancel) {
    MirrorChoice own(RunMirrors(settings.win_url, settings.listed_mirrors));
    MirrorChoice& mirrors = settings.mirrors ? *settings.mirrors : own;
    std::future<LocalFiles> local =
        std::async(std::launch::async, LookAtLocalFiles, std::cref(settings));
    PublishedManifest published = FetchManifest(mirrors, services, cancel);
    ManifestOutcome outcome;
    if (!published.text && published.refusal) {
        outcome.errors.push_back(std::move(*published.refusal));
        return outcome;
    }
    if (!published.text)
        return std::nullopt;
    const std::string& text = *published.text;
    const std::string& address = published.address;
    Manifest manifest;
    try {
        manifest = ReadManifest(text);
    } catch (const FormatError& error) {
        outcome.errors.push_back("更新清单无法读取：" + address + " (" + error.what() + ")");
        return outcome;
    }
    const std::string local_version = LocalVersion(settings.client_dir);
    if (trust::ReleaseKeysRequired() && !local_version.empty() &&
        IsOlderVersion(manifest.version, local_version)) {
        outcome.errors.push_back(RefusedLine(address, "version " + manifest.version +
                                                          " is older than the installed " +
                                                          local_version));
        return outcome;
    }
    if (!Needed(settings, manifest, local_version)) {
        outcome.complete = true;
        return outcome;
    }
    const LocalFiles files = local.get();
    MirrorChoice file_mirrors(FileMirrors(settings, manifest), mirrors);
    return ManifestRun(settings, file_mirrors, services, shared, cancel, manifest, text,
                       *files.cache, *files.stamps)
        .Run();
}

}  // namespace launcher::update
