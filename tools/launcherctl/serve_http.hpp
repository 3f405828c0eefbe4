#pragma once
// The HTTP service of `launcherctl serve`: the files under one folder, for GET (with byte
// ranges) and HEAD, one log line per request.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "serve_runner.hpp"

namespace launcherctl {

struct ServedFile {
    int status = 404;  // 200: `path` is the file; 403: the path leaves the root; 404: no file
    std::filesystem::path path;
};

// What URL path `url_path` (already percent-decoded) names under `root`. A ".." segment or a
// link that leads out of `root` is refused; folders are not listed.
ServedFile ResolveServedFile(const std::filesystem::path& root, std::string_view url_path);

// Ways to make downloads observable and to test resumption.
struct HttpServeLimits {
    std::int64_t throttle = 0;    // body bytes per second of each answer; 0: no limit
    std::int64_t cut_after = -1;  // close the first connection to each file after this many
                                  // body bytes; -1: never
};

// Starts serving `root` on `address`; throws launcher::IoError when it cannot listen there.
std::unique_ptr<ServeService> StartHttpService(const ListenAddress& address,
                                               const std::filesystem::path& root,
                                               const HttpServeLimits& limits = {});

}  // namespace launcherctl
