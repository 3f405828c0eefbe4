#pragma once
// Test archives written at test time by tests/support/make_archive.py (ZIP, stored RAR4/RAR5).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace launcher::testing {

inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// FORMAT is zip, zipstream, rar4 or rar5; ENTRY as the script's usage says. True when it was
// written.
inline bool MakeArchive(const std::string& format, const std::filesystem::path& archive,
                        const std::vector<std::string>& entries) {
    std::string command = "python3 " + ShellQuote(LAUNCHER_SUPPORT_DIR "/make_archive.py") + " " +
                          format + " " + ShellQuote(archive.string());
    for (const auto& entry : entries)
        command += " " + ShellQuote(entry);
    return std::system(command.c_str()) == 0;
}

// Printable text that does not compress, so a cut or a corruption lands inside entry data.
inline std::string Noise(std::size_t size) {
    std::string noise;
    for (unsigned x = 1; noise.size() < size; x = x * 1103515245 + 12345)
        noise += static_cast<char>('0' + (x >> 16) % 75);
    return noise;
}

}  // namespace launcher::testing
