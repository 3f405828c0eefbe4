// launcherctl serve: local peer servers for tests and demonstrations, on addresses the caller
// names (127.0.0.1 in every test). Each --SERVICE option starts one service.
#include <filesystem>
#include <memory>
#include <vector>

#include "command.hpp"
#include "serve_gate.hpp"
#include "serve_http.hpp"
#include "serve_runner.hpp"

namespace launcherctl {
namespace {

int RunServe(const Args& args) {
    std::vector<std::unique_ptr<ServeService>> services;
    BlockStopSignals();
    if (const auto http = args.Option("http")) {
        const ListenAddress address = ParseListenAddress(*http, "http");
        const std::filesystem::path root = args.RequireOption("root");
        if (!std::filesystem::is_directory(root)) {
            throw UsageError("--root " + root.string() + " is not a folder");
        }
        services.push_back(StartHttpService(address, root));
    }
    if (const auto gate = args.Option("gate"))
        services.push_back(StartGateServiceFromArgs(*gate, args));
    if (services.empty())
        throw UsageError("name at least one service");
    return RunUntilStopSignal(services);
}

const bool registered = RegisterCommand(
    {"serve",
     "[--http 127.0.0.1:PORT --root DIR] [--gate 127.0.0.1:PORT [--after-handshake FILE]\n"
     "        [--split-token N] [--corrupt-token]]   (PORT 0: a free port; stops on "
     "SIGINT/SIGTERM)",
     RunServe});

}  // namespace
}  // namespace launcherctl
