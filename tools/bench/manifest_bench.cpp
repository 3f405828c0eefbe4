// The launcher's side of scripts/bench manifest, a whole process the script times:
//   manifest_bench update WIN_URL CLIENT_DIR CACHE_FILE [repair]
// runs the manifest update the launcher runs (WIN_URL ends in '/') and prints what it fetched
// and how long the update took inside the process (what a running launcher spends on it,
// without loading the program and its libraries).
// Ends with status 0 only when every file of the manifest verified.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/update/manifest.hpp"
#include "core/update/manifest_update.hpp"
#include "platform/packages/package_services.hpp"

int main(int argc, char** argv) {
    using namespace launcher;
    if (argc < 5 || std::strcmp(argv[1], "update") != 0) {
        std::fprintf(stderr, "usage: manifest_bench update WIN_URL CLIENT_DIR CACHE_FILE [repair]\n");
        return 2;
    }
    const bool repair = argc > 5 && std::strcmp(argv[5], "repair") == 0;
    const update::ManifestRunSettings settings{argv[3], argv[2], argv[4], repair,
                                               update::FreeSpace};
    platform::CurlPackageServices services("CP936");
    update::PipelineShared shared;
    const std::atomic<bool> cancel{false};
    // A running launcher has fetched its catalogue by now: libcurl is loaded and warm. A small
    // request warms it without fetching the manifest twice.
    services.FetchText(std::string(argv[2]) + std::string(update::kManifestDocument) + ".minisig",
                       cancel);
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = update::RunManifestUpdate(settings, services, shared, cancel);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    if (!outcome) {
        std::fprintf(stderr, "manifest_bench: no manifest at %s\n", argv[2]);
        return 1;
    }
    for (const std::string& line : outcome->errors)
        std::fprintf(stderr, "manifest_bench: %s\n", line.c_str());
    std::printf("fetched_bytes=%lld files_installed=%d files_read=%d elapsed_ms=%.1f\n",
                static_cast<long long>(outcome->fetched_bytes), outcome->files_installed,
                outcome->files_read, elapsed.count());
    return outcome->complete ? 0 : 1;
}
