#pragma once
// The HTTP service of `launcherctl serve`: the files under one folder, for GET (with byte
// ranges) and HEAD, one log line per request.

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

// Starts serving `root` on `address`; throws launcher::IoError when it cannot listen there.
std::unique_ptr<ServeService> StartHttpService(const ListenAddress& address,
                                               const std::filesystem::path& root);

}  // namespace launcherctl
