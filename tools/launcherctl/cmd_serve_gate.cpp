// The options of `launcherctl serve --gate`.
#include <charconv>
#include <sstream>

#include "command.hpp"
#include "serve_gate.hpp"

namespace launcherctl {

namespace {

// One payload per line; a payload holding '#' or '!' would break the frame it travels in.
std::vector<std::string> ReadScript(const std::string& path) {
    std::vector<std::string> payloads;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        // Strips the carriage return of Windows line ends, so a script saved with CRLF gives the
        // same payloads.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines give no payload.
        if (line.empty())
            continue;
        if (line.find_first_of("#!") != std::string::npos)
            throw UsageError("--after-handshake: a payload may not hold '#' or '!': " + line);
        payloads.push_back(line);
    }
    return payloads;
}

int SplitCount(const Args& args) {
    const auto text = args.Option("split-token");
    if (!text)
        return 1;
    int count = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, count);
    // Without --split-token the token goes in one piece; a given count must be the whole text and
    // lie from 1 to 1000, so "0", "3x" or an empty value throws.
    if (text->empty() || error != std::errc() || stop != end || count < 1 || count > 1000)
        throw UsageError("--split-token wants a count from 1 to 1000, not '" + *text + "'");
    return count;
}

}  // namespace

std::unique_ptr<ServeService> StartGateServiceFromArgs(const std::string& gate, const Args& args) {
    const ListenAddress address = ParseListenAddress(gate, "gate");
    // Starts from the profile's handshake keys, no after-handshake payloads, one piece and an
    // unaltered token, then applies the options.
    GateServiceOptions options{launcher::gate::LoadHandshakeKeys(args.Profile()), {}, 1, false};
    if (const auto script = args.Option("after-handshake")) {
        // --after-handshake given without a file name arrives as empty text and is refused here.
        if (script->empty())
            throw UsageError("--after-handshake wants a file");
        options.after_handshake = ReadScript(*script);
    }
    options.split_token = SplitCount(args);
    options.corrupt_token = args.Flag("corrupt-token");
    return StartGateService(address, std::move(options));
}

}  // namespace launcherctl
