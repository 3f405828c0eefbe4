#pragma once
// One unpacked file, written beside its target under a temporary name and renamed over it once
// complete, so the target is always either the old file or the whole new one.

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::platform {

// Applies the permissions and modification time (when `mtime` is set) to a kept `temporary`
// file and renames it over `target`. Throws IoError.
void MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                   mode_t permissions, std::optional<std::time_t> mtime);

class FileOutput {
  public:
    // Throws IoError when the temporary file cannot be created.
    explicit FileOutput(std::filesystem::path target);
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;
    // Removes the temporary file unless Commit ran.
    ~FileOutput();

    void Write(std::string_view bytes);  // throws IoError
    // Applies the permissions and modification time (when `mtime` is set), then renames the
    // file over the target. Throws IoError.
    void Commit(mode_t permissions, std::optional<std::time_t> mtime);
    // Closes the file and leaves it under its temporary name, for MoveIntoPlace later; the
    // caller then owns it. Throws IoError.
    std::filesystem::path Keep();

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

}  // namespace launcher::platform
