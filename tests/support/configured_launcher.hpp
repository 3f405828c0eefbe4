#pragma once
// Builds launcher files for tests: some stand-in image bytes (or a real program) followed by
// the configuration area that `launcherctl pack` appends.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/config/appended_config.hpp"
#include "core/profile/profile.hpp"

namespace launcher::testing {

inline config::TExecutableStructure DemoRecord(const std::string& title,
                                               const std::string& main_url,
                                               const std::string& backup_1 = "",
                                               const std::string& backup_2 = "") {
    config::TExecutableStructure record;
    record.Title = title;
    record.ServerListURL = main_url;
    record.ServerListURL2 = backup_1;
    record.ServerListURL3 = backup_2;
    record.sAppName = "MirLauncher";
    record.nGMNum = 7;
    record.nGMChannel = 3;
    return record;
}

// Copies `image` (or writes 4 KiB of stand-in bytes when it is empty) and appends the record.
inline void WriteConfiguredLauncher(const std::filesystem::path& target,
                                    const config::TExecutableStructure& record,
                                    const std::filesystem::path& image = {}) {
    std::string bytes(4096, '\x90');
    if (!image.empty()) {
        std::ifstream in(image, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const Bytes area = config::BuildConfigArea(
        record, {}, static_cast<std::int64_t>(bytes.size()),
        config::ConfigKeys::FromProfile(profile::Profile::Embedded()));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.write(reinterpret_cast<const char*>(area.data()), static_cast<std::streamsize>(area.size()));
    out.close();
    std::filesystem::permissions(target, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

}  // namespace launcher::testing
