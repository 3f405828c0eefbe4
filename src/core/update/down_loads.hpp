#pragma once
// TDownLoads: the package worker. On its own thread it plans the run, processes the jobs one by
// one and rewrites env.json at the end; the UI polls PipelineShared for its progress.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/update/mirrors.hpp"
#include "core/update/name_repair.hpp"
#include "core/update/package_job.hpp"
#include "core/update/package_services.hpp"
#include "core/update/pipeline_shared.hpp"

namespace launcher::update {

struct PipelineSettings {
    std::filesystem::path client_dir;  // the game client folder: packages land and unpack here
    std::string win_url;               // package base address (mod information)
    // Other addresses serving what win_url serves (mod information's winMirrors).
    std::vector<catalogue::MirrorEntry> mirrors;
    std::string res_ver;               // resource version (mod information)
    std::int32_t channel = 0;          // nGMChannel
    std::int32_t gm = 0;               // nGMNum
    std::string env_key;               // env.json cipher key
    NameRepair naming;
    std::filesystem::path digest_cache;  // the launcher's private digest cache of client files
};

class TDownLoads {
  public:
    // `repair` forces the full package once.
    TDownLoads(PipelineShared& shared, PackageServices& services, PipelineSettings settings,
               bool repair);
    TDownLoads(const TDownLoads&) = delete;
    TDownLoads& operator=(const TDownLoads&) = delete;
    // Stops the jobs, cancels a running transfer or unpacking and waits for the thread.
    ~TDownLoads();

    void Start();
    void Stop();
    // Whether the thread has left its loop (the jobs may then be read freely).
    bool Ended() const { return ended_; }
    void Join();

    std::int32_t Count() const { return count_; }
    // Valid until the worker is destroyed; read the results only once Ended().
    const TDownLoadFile& Job(std::int32_t index) const { return *jobs_.at(index); }
    // Whether the published version document was fetched and read; read once Ended().
    bool VersionChecked() const { return version_checked_; }
    // Red lines for what a keyed launcher refused before any job (the version document); read
    // once Ended().
    const std::vector<std::string>& Refusals() const { return refusals_; }
    // Ordinary lines of the run (a manifest update's end line); read once Ended().
    const std::vector<std::string>& Notes() const { return notes_; }
    // Whether every job of the run was downloaded, verified and unpacked, and a manifest run
    // verified every file; read once Ended().
    bool AllJobsFinished() const;
    // Whether the run found a published release manifest; read once Ended().
    bool UsedManifest() const { return used_manifest_; }

  private:
    void Run();
    void RunStep(PipelineState state);
    void GetUpgrade();
    // The version document from the first mirror serving one a keyed launcher accepts; its
    // address goes to `address`, a refusal to the run's red lines.
    std::optional<std::string> FetchVersionDocument(std::string& address);
    // The manifest update in place of the packages; false when no manifest is published.
    bool RunManifest();
    void DownloadStep();
    void StartInOne();
    void RecordFinishedRun();

    PipelineShared& shared_;
    PackageServices& services_;
    PipelineSettings settings_;
    MirrorChoice mirrors_;
    bool repair_;
    std::mutex jobs_mutex_;  // appending a job against Stop from another thread
    std::vector<std::unique_ptr<TDownLoadFile>> jobs_;
    std::atomic<std::int32_t> count_{0};
    // The fetched version document, saved as the client's copy once every job finished.
    std::optional<std::string> remote_document_;
    std::vector<std::string> refusals_;
    std::vector<std::string> notes_;
    std::atomic<bool> version_checked_{false};
    bool used_manifest_ = false;
    bool manifest_incomplete_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace launcher::update
