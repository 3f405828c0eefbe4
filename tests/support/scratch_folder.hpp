#pragma once
// A fresh folder for one test under the system's temporary folder ($TMPDIR), removed with all
// it holds when the test ends, so test runs side by side share nothing and leave nothing.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace launcher::testing {

class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix = "test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX"));
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder " + pattern);
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace launcher::testing
