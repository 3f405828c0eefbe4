#include "core/settings/ini_file.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "core/common/error.hpp"

namespace launcher::settings {

namespace fs = std::filesystem;

namespace {

std::string UniqueSuffix() {
    std::random_device random;
    return ".tmp" + std::to_string(random()) + std::to_string(random());
}

}  // namespace

IniDocument ReadIniFile(const std::string& path, std::string_view codepage) {
    std::error_code error;
    if (!fs::exists(path, error))
        return IniDocument("", std::string(codepage));
    std::ifstream file(path, std::ios::binary);
    std::string data{std::istreambuf_iterator<char>(file), {}};
    if (!file.is_open() || file.bad())
        throw IoError("cannot read " + path);
    return IniDocument(data, std::string(codepage));
}

void WriteIniFile(const std::string& path, const IniDocument& document) {
    const std::string temporary = path + UniqueSuffix();
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << document.AnsiText();
        file.close();
        if (!file) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw IoError("cannot write " + temporary);
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw IoError("cannot replace " + path + ": " + error.message());
    }
}

}  // namespace launcher::settings
