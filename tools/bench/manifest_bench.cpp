// The launcher's side of scripts/bench manifest and scripts/bench mirrors, a whole process the
// scripts time:
//   manifest_bench update WIN_URL CLIENT_DIR CACHE_FILE [repair] [--mirror URL[=PRIORITY]]...
//                  [--limit-kb N] [--progress] [--seconds S]
// runs the manifest update the launcher runs (WIN_URL ends in '/') and prints what it fetched,
// what its ranges received (verified or not) and the most ranges under way at once, and how long
// the update took inside the process (what a running launcher spends on it, without loading the
// program and its libraries).
//   --mirror      a mirror as the mod information lists it (priority 0 when not given)
//   --limit-kb    the player's download limit, KB/s
//   --progress    a line `progress ms=T received=B` every 100 ms: bytes the ranges received
//   --seconds     stops the update after S seconds, as a player closing the launcher would
// Ends with status 0 only when every file of the manifest verified.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/catalogue/mirror_entry.hpp"
#include "core/update/manifest.hpp"
#include "core/update/manifest_update.hpp"
#include "core/update/rate_limit.hpp"
#include "platform/packages/package_services.hpp"

namespace {

using namespace launcher;
using Clock = std::chrono::steady_clock;

struct Options {
    bool repair = false;
    std::vector<catalogue::MirrorEntry> mirrors;
    std::int64_t limit_kb = 0;
    bool progress = false;
    std::optional<double> seconds;
};

// A number of nothing but digits and a decimal point, not negative.
bool ReadNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0;
}

std::optional<Options> ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 5; i < argc; ++i) {
        const std::string word = argv[i];
        double number = 0;
        const bool numbered = i + 1 < argc && ReadNumber(argv[i + 1], number);
        if (word == "repair") {
            options.repair = true;
        } else if (word == "--progress") {
            options.progress = true;
        } else if (word == "--mirror" && i + 1 < argc) {
            options.mirrors.push_back(catalogue::MirrorFromText(argv[++i]));
        } else if (word == "--limit-kb" && numbered) {
            options.limit_kb = static_cast<std::int64_t>(number);
            ++i;
        } else if (word == "--seconds" && numbered) {
            options.seconds = number;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// The real services, counting the bytes their ranges receive and the most ranges under way at
// once.
class CountingServices : public update::PackageServices {
  public:
    explicit CountingServices(update::PackageServices& real) : real_(real) {}

    update::TransferOutcome Transfer(const std::string& url, const std::filesystem::path& file,
                                     const update::TransferProgressFn& progress,
                                     const std::atomic<bool>& cancel,
                                     std::int64_t max_bytes) override {
        return real_.Transfer(url, file, progress, cancel, max_bytes);
    }
    update::TransferOutcome FetchRange(const std::string& url, std::int64_t first,
                                       std::int64_t length, const update::RangeSink& sink,
                                       const std::atomic<bool>& cancel) override {
        const int now = ++under_way_;
        int most = most_under_way;
        while (now > most && !most_under_way.compare_exchange_weak(most, now)) {
        }
        const update::RangeSink counted = [&](const char* data, std::size_t size) {
            received += static_cast<std::int64_t>(size);
            return sink(data, size);
        };
        const update::TransferOutcome outcome =
            real_.FetchRange(url, first, length, counted, cancel);
        --under_way_;
        return outcome;
    }
    std::optional<std::string> FetchText(const std::string& url,
                                         const std::atomic<bool>& cancel) override {
        return real_.FetchText(url, cancel);
    }
    update::UnpackOutcome Unpack(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder,
                                 const update::UnpackProgressFn& progress,
                                 const std::atomic<bool>& cancel) override {
        return real_.Unpack(archive, folder, progress, cancel);
    }
    std::string Describe(const std::filesystem::path& program) override {
        return real_.Describe(program);
    }

    std::atomic<std::int64_t> received{0};
    std::atomic<int> most_under_way{0};

  private:
    update::PackageServices& real_;
    std::atomic<int> under_way_{0};
};

// Prints the bytes received every 100 ms and cancels the update once its time is up; stops
// when the update ends.
class Watch {
  public:
    Watch(const Options& options, const CountingServices& services, std::atomic<bool>& cancel)
        : options_(options),
          services_(services),
          cancel_(cancel),
          start_(Clock::now()),
          thread_([this] { Run(); }) {}
    ~Watch() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        woken_.notify_all();
        thread_.join();
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (auto next = start_; !ended_; next += std::chrono::milliseconds(100)) {
            const std::chrono::duration<double, std::milli> since = Clock::now() - start_;
            if (options_.progress)
                std::printf("progress ms=%.0f received=%lld\n", since.count(),
                            static_cast<long long>(services_.received.load()));
            if (options_.seconds && since.count() >= *options_.seconds * 1000)
                cancel_ = true;
            woken_.wait_until(lock, next + std::chrono::milliseconds(100),
                              [this] { return ended_; });
        }
    }

    const Options& options_;
    const CountingServices& services_;
    std::atomic<bool>& cancel_;
    const Clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool ended_ = false;
    std::thread thread_;
};

update::ManifestRunSettings SettingsOf(char** argv, const Options& options) {
    update::ManifestRunSettings settings;
    settings.client_dir = argv[3];
    settings.win_url = argv[2];
    settings.digest_cache = argv[4];
    settings.repair = options.repair;
    settings.free_space = update::FreeSpace;
    settings.listed_mirrors = options.mirrors;
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options =
        argc >= 5 && std::strcmp(argv[1], "update") == 0 ? ReadOptions(argc, argv) : std::nullopt;
    if (!options) {
        std::fprintf(stderr,
                     "usage: manifest_bench update WIN_URL CLIENT_DIR CACHE_FILE [repair] "
                     "[--mirror URL[=PRIORITY]]... [--limit-kb N] [--progress] [--seconds S]\n");
        return 2;
    }
    auto limit = std::make_shared<update::RateLimit>();
    limit->Set(options->limit_kb * 1024);
    platform::CurlPackageServices real("CP936", {}, limit);
    CountingServices services(real);
    update::PipelineShared shared;
    std::atomic<bool> cancel{false};
    // A running launcher has fetched its catalogue by now: libcurl is loaded and warm. A small
    // request warms it without fetching the manifest twice.
    services.FetchText(std::string(argv[2]) + std::string(update::kManifestDocument) + ".minisig",
                       cancel);
    const auto start = Clock::now();
    std::optional<update::ManifestOutcome> outcome;
    {
        const Watch watch(*options, services, cancel);
        outcome = update::RunManifestUpdate(SettingsOf(argv, *options), services, shared, cancel);
    }
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    if (!outcome) {
        std::fprintf(stderr, "manifest_bench: no manifest at %s\n", argv[2]);
        return 1;
    }
    for (const std::string& line : outcome->errors)
        std::fprintf(stderr, "manifest_bench: %s\n", line.c_str());
    std::printf(
        "fetched_bytes=%lld received_bytes=%lld ranges_at_once=%d files_installed=%d "
        "files_read=%d elapsed_ms=%.1f\n",
        static_cast<long long>(outcome->fetched_bytes),
        static_cast<long long>(services.received.load()), services.most_under_way.load(),
        outcome->files_installed, outcome->files_read, elapsed.count());
    return outcome->complete ? 0 : 1;
}
