#pragma once
// Whole-file replacement that never leaves a half-written file where a good one was: the new
// content goes to a fresh file in the same folder, which is then renamed over the target.

#include <filesystem>
#include <string_view>

namespace launcher {

// Writes the parts one after the other as the new content of `target`. Throws IoError (the
// target is then unchanged).
void ReplaceFile(const std::filesystem::path& target,
                 std::initializer_list<std::string_view> parts);

// Copies `source` over `target` the same way; false when it failed (the target is unchanged).
bool CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace launcher
