/*
 * Implements the update core's PackageServices over Http, the streaming unpacker and the version
 * reader. Every network call builds its options through WithCancel, which copies the stored
 * options and adds the caller's cancel flag, the optional bandwidth pacer and a per-thread
 * connection pool. Transfer maps an Http result to complete, cut short or failed.
 * TransferUnpacking reports download growth to a StreamUnpack so extraction follows the file as it
 * arrives, and wraps the staged result in StagedZip for a later Commit. Unpack and UnpackForUpdate
 * share ToOutcome for turning an UnpackReport into the core's terms.
 */
#include "platform/packages/package_services.hpp"

#include <algorithm>
#include <fstream>

#include "platform/archive/archive.hpp"
#include "platform/archive/stream_unpack.hpp"
#include "platform/pe/file_version.hpp"

namespace launcher::platform {

namespace {

// Only programs carry a description; reading every unpacked data file whole would be wasted.
bool IsProgram(const std::filesystem::path& file) {
    // The buffer starts zero-filled, so a file shorter than four bytes, or one that cannot be
    // read, never matches the ELF magic.
    char head[4] = {};
    std::ifstream(file, std::ios::binary).read(head, sizeof head);
    return std::string_view(head, 4) ==
               "\x7f"
               "ELF" ||
           pe::IsPeFile(file);
}

// The report is taken by value so its strings and lists can be moved out.
update::UnpackOutcome ToOutcome(UnpackReport report) {
    // A braced list initializes its members in order, so Ok() is read before the error text is
    // moved away.
    return {report.Ok(), std::move(report.error), std::move(report.written),
            std::move(report.refused)};
}

class StagedZip : public update::StagedUnpack {
  public:
    explicit StagedZip(std::unique_ptr<StagedPackage> package) : package_(std::move(package)) {}
    update::UnpackOutcome Commit(const update::UnpackProgressFn& progress) override {
        return ToOutcome(package_->Commit(progress));
    }

  private:
    std::unique_ptr<StagedPackage> package_;
};

}  // namespace

CurlPackageServices::CurlPackageServices(std::string zip_codepage, HttpOptions options,
                                         std::shared_ptr<update::RateLimit> limit)
    : zip_codepage_(std::move(zip_codepage)), options_(std::move(options)), limit_(std::move(limit)) {}

HttpOptions CurlPackageServices::WithCancel(const std::atomic<bool>& cancel) const {
    HttpOptions options = options_;
    // This stores a pointer to the caller's flag, so the options are only valid while that flag
    // lives. Each caller uses them for a single temporary Http.
    options.cancel = &cancel;
    if (limit_) {
        // The lambda holds its own shared_ptr to the limit, which stays alive as long as the
        // options do. It passes the cancel flag on to Take.
        options.pace = [limit = limit_, &cancel](std::size_t bytes) {
            limit->Take(static_cast<std::int64_t>(bytes), cancel);
        };
        // A quarter second's worth of the limit at most, so no single piece waits long.
        if (const std::int64_t rate = limit_->Get(); rate > 0)
            options.receive_block = static_cast<long>(std::clamp<std::int64_t>(
                rate / 4, 16 * 1024, options.receive_block));
    }
    // A manifest update asks for many files and ranges of the same few servers, from two
    // threads at once; libcurl cannot share connections between threads that transfer at the
    // same time, so each thread keeps its own, reused by its next requests.
    if (!options.connections) {
        // The function-local thread_local is created on a thread's first call. After that, every
        // CurlPackageServices on that thread shares the same pool.
        thread_local const auto connections = std::make_shared<ConnectionPool>();
        options.connections = connections;
    }
    return options;
}

update::TransferOutcome CurlPackageServices::Transfer(const std::string& url,
                                                      const std::filesystem::path& file,
                                                      const update::TransferProgressFn& progress,
                                                      const std::atomic<bool>& cancel,
                                                      std::int64_t max_bytes) {
    DownloadOptions download;
    // With resume set, a partial file left by an earlier pass is continued rather than restarted.
    download.resume = true;
    download.max_bytes = max_bytes;
    // progress is captured by reference, which holds because Download returns before this function
    // does.
    download.on_progress = [&progress](const TransferProgress& p) {
        if (progress)
            progress(p.done, p.total);
    };
    const HttpResult result = Http(WithCancel(cancel)).Download(url, file, download);
    if (result.Ok())
        return {update::TransferEnd::kComplete, {}};
    // A 2xx answer that broke off: the next pass continues from the file's length.
    const bool cut_short = !result.cancelled && !result.over_limit && result.status >= 200 && result.status < 300 && !result.error.empty();
    // An empty error text on a failed result means the status alone failed, giving for example
    // "HTTP status 404".
    const std::string error =
        result.error.empty() ? "HTTP status " + std::to_string(result.status) : result.error;
    return {cut_short ? update::TransferEnd::kCutShort : update::TransferEnd::kFailed, error,
            result.over_limit};
}

update::StreamedTransfer CurlPackageServices::TransferUnpacking(
    const std::string& url, const std::filesystem::path& file, const std::filesystem::path& folder,
    const update::TransferProgressFn& progress, const std::atomic<bool>& cancel,
    std::int64_t max_bytes) {
    StreamUnpack stream(file, folder, zip_codepage_, &cancel);
    const update::TransferOutcome outcome = Transfer(
        url, file,
        [&](std::int64_t done, std::int64_t total) {
            // The unpacker learns the new file length before the caller's progress is forwarded.
            stream.Grown(done);
            if (progress)
                progress(done, total);
        },
        cancel, max_bytes);
    // Finish is told whether the download completed. When it returns nothing, no staged unpack is
    // handed back.
    auto staged = stream.Finish(outcome.end == update::TransferEnd::kComplete);
    return {outcome, staged ? std::make_unique<StagedZip>(std::move(staged)) : nullptr};
}

update::TransferOutcome CurlPackageServices::FetchRange(const std::string& url,
                                                        std::int64_t first, std::int64_t length,
                                                        const update::RangeSink& sink,
                                                        const std::atomic<bool>& cancel) {
    // GetRange itself refuses answers that are not a 206 for exactly this range.
    const HttpResult result = Http(WithCancel(cancel)).GetRange(url, first, length, sink);
    if (result.Ok())
        return {update::TransferEnd::kComplete, {}};
    const std::string error =
        result.error.empty() ? "HTTP status " + std::to_string(result.status) : result.error;
    // Unlike Transfer, a range has no cut-short outcome, so every failure is kFailed.
    return {update::TransferEnd::kFailed, error};
}

std::optional<std::string> CurlPackageServices::FetchText(const std::string& url,
                                                          const std::atomic<bool>& cancel) {
    HttpResult result = Http(WithCancel(cancel)).Get(url);
    if (!result.Ok())
        return std::nullopt;
    return std::move(result.body);
}

update::UnpackOutcome UnpackForUpdate(const std::filesystem::path& archive,
                                      const std::filesystem::path& folder,
                                      const std::string& zip_codepage,
                                      const update::UnpackProgressFn& progress,
                                      const std::atomic<bool>* cancel) {
    UnpackOptions options;
    options.zip_codepage = zip_codepage;
    options.cancel = cancel;
    if (progress)
        options.on_progress = [&progress](const UnpackProgress& p) { progress(p.percent); };
    return ToOutcome(UnpackArchive(archive, folder, options));
}

update::UnpackOutcome CurlPackageServices::Unpack(const std::filesystem::path& archive,
                                                  const std::filesystem::path& folder,
                                                  const update::UnpackProgressFn& progress,
                                                  const std::atomic<bool>& cancel) {
    return UnpackForUpdate(archive, folder, zip_codepage_, progress, &cancel);
}

std::string CurlPackageServices::Describe(const std::filesystem::path& program) {
    // Files that are neither ELF nor PE get an empty description without being handed to the
    // version reader.
    return IsProgram(program) ? pe::GetFileDescription(program) : std::string();
}

}  // namespace launcher::platform
