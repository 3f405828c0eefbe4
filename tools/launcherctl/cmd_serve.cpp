// launcherctl serve: local peer servers for tests and demonstrations, on addresses the caller
// names (127.0.0.1 in every test). Each --SERVICE option starts one service.
#include <charconv>
#include <filesystem>
#include <memory>
#include <vector>

#include "command.hpp"
#include "serve_account.hpp"
#include "serve_gate.hpp"
#include "serve_http.hpp"
#include "serve_runner.hpp"

namespace launcherctl {
namespace {

// A whole number of at least `minimum`; throws UsageError naming the option otherwise.
std::int64_t NumberOption(const Args& args, const std::string& name, std::int64_t absent,
                          std::int64_t minimum) {
    const auto text = args.Option(name);
    if (!text)
        return absent;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number of at least `minimum`: "10k", or "-1" with minimum 0,
    // throws. `absent` may lie below the minimum to mark an option that was not given.
    if (error != std::errc() || end != text->data() + text->size() || value < minimum)
        throw UsageError("--" + name + " takes a whole number of at least " +
                         std::to_string(minimum));
    return value;
}

int RunServe(const Args& args) {
    std::vector<std::unique_ptr<ServeService>> services;
    // Done before any service starts, so the stop signals are already blocked while the services
    // come up.
    BlockStopSignals();
    if (const auto http = args.Option("http")) {
        const ListenAddress address = ParseListenAddress(*http, "http");
        // --root is demanded only when --http is given.
        const std::filesystem::path root = args.RequireOption("root");
        if (!std::filesystem::is_directory(root)) {
            throw UsageError("--root " + root.string() + " is not a folder");
        }
        // A throttle of 0 and a cut_after of -1 stand for options not given, both below what a
        // user may pass (at least 1, and at least 0), so a given --cut-after 0 stays distinct from
        // no cut.
        const HttpServeLimits limits{.throttle = NumberOption(args, "throttle", 0, 1),
                                     .cut_after = NumberOption(args, "cut-after", -1, 0)};
        services.push_back(StartHttpService(address, root, limits));
    }
    // Services start in the order http, gate, account, and each is stored as soon as it starts; a
    // later UsageError unwinds the vector and destroys those already started.
    if (const auto gate = args.Option("gate"))
        services.push_back(StartGateServiceFromArgs(*gate, args));
    if (const auto account = args.Option("account"))
        services.push_back(StartAccountServiceFromArgs(*account, args));
    else if (args.Flag("accounts"))
        throw UsageError("--accounts belongs to --account");
    // Refuses a command line that names no service.
    if (services.empty())
        throw UsageError("name at least one service");
    // Returns only after SIGINT or SIGTERM; the services stay alive in the vector until then.
    return RunUntilStopSignal(services);
}

const bool registered = RegisterCommand(
    {"serve",
     "[--http 127.0.0.1:PORT --root DIR [--throttle BYTES_PER_S] [--cut-after BYTES]]\n"
     "        [--gate 127.0.0.1:PORT [--after-handshake FILE]\n"
     "        [--split-token N] [--corrupt-token]]\n"
     "        [--account 127.0.0.1:PORT [--accounts FILE.json]]",
     "Runs local peer servers for tests and demonstrations until SIGINT or SIGTERM; prints "
     "each one's address. PORT 0 takes a free port.",
     {{"--http 127.0.0.1:PORT", "serve the catalogue and packages over HTTP"},
      {"--root DIR", "the folder the HTTP server serves"},
      {"--throttle BYTES_PER_S", "send each answer at most this fast"},
      {"--cut-after BYTES", "close the first connection to each file after this many bytes"},
      {"--gate 127.0.0.1:PORT", "run a login gate that sends and checks the token challenge"},
      {"--after-handshake FILE", "payloads (one a line) the gate sends after a good answer"},
      {"--split-token N", "send the token frame in N pieces, with pauses"},
      {"--corrupt-token", "send a token the launcher must refuse"},
      {"--account 127.0.0.1:PORT", "run the HTTP account service"},
      {"--accounts FILE.json", "the account service's accounts, kept in this file"}},
     RunServe});

}  // namespace
}  // namespace launcherctl
