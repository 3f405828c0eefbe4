// The launcher's side of scripts/bench update, each a whole process the script times:
//   update_bench pipeline WIN_URL CLIENT_DIR   the package pipeline into a fresh client folder
//   update_bench md5 FOLDER MD5SUMS_FILE       an update run whose items are the files of
//                                              md5sum's list, all up to date: need tests only
// Ends with status 0 only when the work was done (the package unpacked; no file found stale).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "core/update/down_loads.hpp"
#include "core/update/update_manager.hpp"
#include "platform/packages/package_services.hpp"
#include "platform/packages/tool_services.hpp"

namespace {

using namespace launcher;

int Pipeline(const std::string& win_url, const std::string& client_dir) {
    update::PipelineShared shared;
    platform::CurlPackageServices services("CP936");
    update::PipelineSettings settings;
    settings.client_dir = client_dir;
    settings.win_url = win_url;
    settings.naming.codepage = "CP936";
    update::TDownLoads worker(shared, services, settings, false);
    worker.Start();
    while (!worker.Ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worker.Join();
    const bool finished = worker.Count() > 0 && worker.Job(0).Finish();
    if (!finished)
        std::fprintf(stderr, "update_bench: the package was not unpacked\n");
    return finished ? 0 : 1;
}

int Md5(const std::string& folder, const std::string& sums) {
    catalogue::TServerInfo info;
    std::ifstream in(sums);
    for (std::string code, name; in >> code >> name;) {
        catalogue::TUpdateItem& item = info.UpdateItems().Add();
        item.Url = "http://127.0.0.1:1/" + name;  // never fetched while the file is up to date
        item.FileName = name;
        item.Code = code;
    }
    platform::CurlToolServices services("CP936", nullptr);
    update::TUpdateManager manager(info, services);
    manager.HomePath = folder;
    int stale = 0;
    manager.OnPrint = [&](const catalogue::TUpdateItem&, const std::string& text) {
        stale += text.starts_with("正在更新") ? 1 : 0;
    };
    manager.DownloadBy(catalogue::TutDownType::dtSystem);
    if (stale > 0)
        std::fprintf(stderr, "update_bench: %d of %d files found stale\n", stale,
                     info.UpdateItems().Count());
    return stale == 0 && info.UpdateItems().Count() > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pipeline" && argc == 4)
        return Pipeline(argv[2], argv[3]);
    if (mode == "md5" && argc == 4)
        return Md5(argv[2], argv[3]);
    std::cerr << "usage: update_bench pipeline WIN_URL CLIENT_DIR | md5 FOLDER MD5SUMS_FILE\n";
    return 2;
}
