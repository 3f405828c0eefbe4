// Figures for scripts/bench update: the package pipeline's wall time and peak memory, and the
// MD5 need test over many files. Prints "key=value" lines.
//   bench_update pipeline WIN_URL CLIENT_DIR
//   bench_update md5 FOLDER MD5SUMS_FILE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "core/update/down_loads.hpp"
#include "core/update/file_digest.hpp"
#include "platform/packages/package_services.hpp"

namespace {

using namespace launcher;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int Pipeline(const std::string& win_url, const std::string& client_dir) {
    update::PipelineShared shared;
    platform::CurlPackageServices services("CP936");
    update::PipelineSettings settings;
    settings.client_dir = client_dir;
    settings.win_url = win_url;
    settings.naming.codepage = "CP936";
    const auto start = Clock::now();
    update::TDownLoads worker(shared, services, settings, false);
    worker.Start();
    while (!worker.Ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worker.Join();
    const bool finished = worker.Count() > 0 && worker.Job(0).Finish();
    std::printf("seconds=%.3f\nfinished=%d\npeak_rss_mb=%.1f\n", Seconds(start), finished ? 1 : 0,
                PeakRssMb());
    return finished ? 0 : 1;
}

// MD5SUMS_FILE: md5sum's output for the files of FOLDER; every file must be up to date.
int Md5(const std::string& folder, const std::string& sums) {
    std::ifstream in(sums);
    std::vector<std::pair<std::string, std::string>> files;
    for (std::string code, name; in >> code >> name;)
        files.emplace_back(folder + "/" + name, code);
    const auto start = Clock::now();
    int stale = 0;
    for (const auto& [file, code] : files)
        stale += update::FileNeedsUpdate(file, code) ? 1 : 0;
    std::printf("seconds=%.3f\nfiles=%zu\nstale=%d\n", Seconds(start), files.size(), stale);
    return stale == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pipeline" && argc == 4)
        return Pipeline(argv[2], argv[3]);
    if (mode == "md5" && argc == 4)
        return Md5(argv[2], argv[3]);
    std::cerr << "usage: bench_update pipeline WIN_URL CLIENT_DIR | md5 FOLDER MD5SUMS_FILE\n";
    return 2;
}
