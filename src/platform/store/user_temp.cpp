/*
 * Picks a per-user temporary folder and creates unique files and folder names in it. TMPDIR is
 * used only when stat shows an absolute directory owned by the current user with no group or other
 * write bit. Otherwise the cache folder is created and set to 0700.
 */
#include "platform/store/user_temp.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/common/error.hpp"

namespace launcher::platform {

namespace fs = std::filesystem;

namespace {

bool IsPrivateFolder(const fs::path& folder) {
    struct stat st {};
    return folder.is_absolute() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

fs::path CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && fs::path(cache).is_absolute())
        return fs::path(cache) / "vesk-launcher";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / ".cache" / "vesk-launcher";
}

std::string RandomHex(std::size_t digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::random_device random;
    std::string text;
    // Each digit draws 4 bits from the random device, so the 32 digits of a folder name carry 128
    // random bits.
    while (text.size() < digits)
        text += kDigits[random() % 16];
    return text;
}

}  // namespace

fs::path UserTempFolder() {
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && IsPrivateFolder(tmpdir))
        return tmpdir;
    const fs::path folder = CacheFolder();
    std::error_code error;
    // Failures of create_directories and chmod are not reported here; a folder that could not be
    // made shows up when mkstemps fails in NewUserTempFile.
    fs::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

fs::path NewUserTempFile() {
    std::string pattern = (UserTempFolder() / "upd-XXXXXX.tmp").string();
    // mkstemps replaces the six X's and keeps the 4-character ".tmp" suffix, creating the file
    // exclusively so no existing file is reused. Only the path is returned; the descriptor is
    // closed at once.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        throw IoError("cannot create a temporary file in " + UserTempFolder().string());
    ::close(fd);
    return pattern;
}

fs::path NewUserTempFolderName() {
    return UserTempFolder() / RandomHex(32);
}

}  // namespace launcher::platform
