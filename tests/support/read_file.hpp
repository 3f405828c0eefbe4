#pragma once
// A whole file as bytes, for tests that compare what landed on disk.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace launcher::testing {

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace launcher::testing
