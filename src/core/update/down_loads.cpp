/*
 * Runs the package update on a worker thread as a loop over the shared pipeline state. GetUpgrade
 * either hands the run to a published manifest or plans package jobs. DownloadStep then runs each
 * unfinished job in order, and StartInOne records the version document and rewrites env.json
 * before the state becomes done. Another thread may read shared_ meanwhile and may call Stop,
 * which sets cancel_ and stops each job under jobs_mutex_; count_ is atomic and raised only after
 * an append, so Stop and the step loops see only jobs already built. An exception thrown by a step
 * ends the run by setting the state to done.
 */
#include "core/update/down_loads.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/common/error.hpp"
#include "core/common/replace_file.hpp"
#include "core/config/xxtea.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/release_checks.hpp"
#include "core/update/upgrade_plan.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

// Returns the bytes unchanged, or nothing when the file cannot be opened, so a missing client copy
// reaches the planner as an absent local document.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

// mirrors_ is built from settings_.win_url, not from the moved-from parameter, so settings_ must
// stay declared before mirrors_ in the class for it to be initialised first.
TDownLoads::TDownLoads(PipelineShared& shared, PackageServices& services, PipelineSettings settings,
                       bool repair)
    : shared_(shared),
      services_(services),
      settings_(std::move(settings)),
      mirrors_(RunMirrors(settings_.win_url, settings_.mirrors)),
      repair_(repair) {}

// Stop comes before Join: cancel_ and each job's Stop end the loop and any running job, so the
// join does not wait for a whole download.
TDownLoads::~TDownLoads() {
    Stop();
    Join();
}

// Call once only: assigning to a std::thread that is still joinable calls std::terminate.
void TDownLoads::Start() {
    thread_ = std::thread([this] { Run(); });
}

// The lock keeps this loop from racing with GetUpgrade's append; because count_ is raised only
// after the push, every index below it names a built job.
void TDownLoads::Stop() {
    cancel_ = true;
    std::lock_guard lock(jobs_mutex_);
    for (std::int32_t i = 0; i < count_; ++i)
        jobs_[i]->Stop();
}

void TDownLoads::Join() {
    if (thread_.joinable())
        thread_.join();
}

// Polls shared_.state instead of following a fixed sequence, so whoever writes the state steers
// the run; a state RunStep ignores just sleeps 1 ms and polls again. ended_ is set last, so a
// reader that sees Ended() finds the results complete.
void TDownLoads::Run() {
    while (!cancel_) {
        const PipelineState state = shared_.state;
        if (state == PipelineState::kClosed)
            break;
        if (state == PipelineState::kDone) {
            shared_.SetStatusText("更新完成...");
            break;
        }
        try {
            RunStep(state);
        } catch (const std::exception&) {
            // A failed step skips the rest of the run: the next pass sees kDone, shows the closing
            // status text and leaves.
            shared_.state = PipelineState::kDone;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ended_ = true;
}

// Any other state does nothing here.
void TDownLoads::RunStep(PipelineState state) {
    if (state == PipelineState::kGetInfo)
        GetUpgrade();
    else if (state == PipelineState::kDownloading)
        DownloadStep();
    else if (state == PipelineState::kFinishing)
        StartInOne();
}

// A published manifest replaces the package plan entirely. Otherwise the plan comes from what is
// on disk, the fetched and local version documents, and whether release keys are required. repair_
// is cleared, so only the first planning forces the full package.
void TDownLoads::GetUpgrade() {
    shared_.SetStatusText("正在取得更新信息...");
    if (RunManifest()) {
        shared_.state = PipelineState::kFinishing;
        return;
    }
    const fs::path& folder = settings_.client_dir;
    std::error_code error;
    UpgradeFacts facts;
    facts.game_exe_present = fs::exists(folder / kGameExecutable, error);
    // A full install or repair cut short (closed, or failed) is finished on the next start.
    facts.repair = repair_ || fs::exists(folder / kFullPackagePending, error);
    repair_ = false;
    facts.win_url = settings_.win_url;
    facts.res_ver = settings_.res_ver;
    // Starts as win_url's address; FetchVersionDocument overwrites it with the mirror that served
    // the accepted document, so a refusal line names where planning read from.
    std::string document_address = settings_.win_url + std::string(kVersionDocument);
    facts.remote_document = FetchVersionDocument(document_address);
    facts.local_document = ReadWholeFile(folder / kVersionDocument);
    facts.refuse_older = trust::ReleaseKeysRequired();
    const UpgradePlan plan = PlanUpgrade(facts);
    if (!plan.refused.empty())
        refusals_.push_back(RefusedLine(document_address, plan.refused));
    if (plan.save_remote_document) {
        remote_document_ = facts.remote_document;
        version_checked_ = true;
    }
    for (const PackageJobSpec& spec : plan.jobs) {
        fs::remove(folder / spec.file_name, error);  // each run starts a package from byte 0
        // The pending marker is written before the job exists, so a run that dies mid-download
        // still forces the full package on the next start through facts.repair.
        if (spec.file_name == kFullPackage)
            ReplaceFile(folder / kFullPackagePending, {});
        // Locked for each append, so Stop sees either the old count or the new one and never a job
        // under construction.
        std::lock_guard lock(jobs_mutex_);
        jobs_.push_back(std::make_unique<TDownLoadFile>(spec, folder, &mirrors_));
        count_ = static_cast<std::int32_t>(jobs_.size());
    }
    // Only this thread appends, so jobs_ is read here without the lock. With nothing to fetch, the
    // run goes straight to finishing, which still records the version document.
    if (jobs_.empty()) {
        shared_.current_job = nullptr;
        shared_.state = PipelineState::kFinishing;
    } else {
        shared_.state = PipelineState::kDownloading;
    }
}

// The callback answers nullopt on success, after storing the byte count and the serving address,
// or a reason for that mirror's failure. The last refusal text is kept, so a keyed rejection
// reaches refusals_, while a plain failure to fetch does not.
std::optional<std::string> TDownLoads::FetchVersionDocument(std::string& address) {
    std::optional<std::string> document;
    std::string refused;
    const auto fetch = [this](const std::string& at) { return services_.FetchText(at, cancel_); };
    FromMirrors(
        mirrors_,
        [&](std::size_t mirror, std::int64_t& bytes) -> std::optional<std::string> {
            const std::string at = mirrors_.Base(mirror) + std::string(kVersionDocument);
            std::string refusal;
            document = AcceptedVersionDocument(fetch(at), at, fetch, refusal);
            if (!document)
                return refusal.empty() ? "not fetched" : (refused = refusal);
            bytes = static_cast<std::int64_t>(document->size());
            address = at;
            return std::nullopt;
        },
        cancel_);
    if (!document && !refused.empty())
        refusals_.push_back(refused);
    return document;
}

// A job already finished is skipped, and one that throws stays unfinished without stopping the
// others. current_index and current_job tell readers of shared_ which job the progress describes.
// The state moves to finishing even when jobs failed, and RecordFinishedRun decides what that
// means.
void TDownLoads::DownloadStep() {
    shared_.SetStatusText("正在下载更新软件...");
    for (std::int32_t i = 0; i < count_; ++i) {
        shared_.current_index = i;
        shared_.current_job = jobs_[i].get();
        if (jobs_[i]->Finish())
            continue;
        try {
            jobs_[i]->DownLoad(services_, settings_.naming, cancel_);
        } catch (const std::exception&) {
            // The job stays unfinished; the next one runs.
        }
    }
    shared_.current_job = nullptr;
    shared_.state = PipelineState::kFinishing;
}

// A manifest run that left files unverified counts as unfinished, even when there are no package
// jobs.
bool TDownLoads::AllJobsFinished() const {
    if (manifest_incomplete_)
        return false;
    for (std::int32_t i = 0; i < count_; ++i) {
        if (!jobs_[i]->Finish())
            return false;
    }
    return true;
}

// The full package, once installed, is not fetched again. Only a run whose every package
// arrived whole moves the client's version on: a patch that failed is then fetched again on the
// next start. A copy that cannot be written only means the patch is fetched again too.
void TDownLoads::RecordFinishedRun() {
    // The pending marker is cleared for each package before the all-finished test, so an installed
    // full package is not fetched again even when a patch failed.
    const fs::path& folder = settings_.client_dir;
    std::error_code ignored;
    for (std::int32_t i = 0; i < count_; ++i) {
        if (jobs_[i]->FileName() == kFullPackage && jobs_[i]->Finish())
            fs::remove(folder / kFullPackagePending, ignored);
    }
    if (!AllJobsFinished() || !remote_document_)
        return;
    try {
        ReplaceFile(folder / kVersionDocument, {*remote_document_});
    } catch (const IoError&) {
    }
}

// env.json is rewritten only when it already exists, encrypted with env_key; the new content holds
// only channel, gm and oper_mode fixed at 1.
void TDownLoads::StartInOne() {
    shared_.SetStatusText("更新完成...");
    RecordFinishedRun();
    const fs::path env = settings_.client_dir / "env.json";
    std::error_code error;
    if (fs::exists(env, error)) {
        const nlohmann::json content = {
            {"channel", settings_.channel}, {"gm", settings_.gm}, {"oper_mode", 1}};
        config::WriteEncryptedFile(env.string(), content.dump(), settings_.env_key);
    }
    shared_.state = PipelineState::kDone;
}

}  // namespace launcher::update
