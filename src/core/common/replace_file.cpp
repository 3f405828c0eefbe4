/*
 * Replaces a file by writing or copying into a temporary file beside the target and renaming it
 * over the target, so a failure leaves the target as it was. ReplaceFile and CopyFileReplacing
 * both go through TemporaryBeside and MoveInto, and each failure removes the temporary before it
 * is reported.
 */
#include "core/common/replace_file.hpp"

#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "core/common/error.hpp"

namespace launcher {

namespace fs = std::filesystem;

namespace {

fs::path TemporaryBeside(const fs::path& target) {
    std::random_device random;
    fs::path temporary = target;
    // Two random numbers are appended to the whole target name, as in game.cfg.tmp followed by
    // digits, keeping the temporary in the target's folder.
    temporary += ".tmp" + std::to_string(random()) + std::to_string(random());
    return temporary;
}

// Renames `temporary` over `target`; removes it and throws when that fails.
void MoveInto(const fs::path& temporary, const fs::path& target) {
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw IoError("cannot replace " + target.string() + ": " + error.message());
    }
}

}  // namespace

void ReplaceFile(const fs::path& target, std::initializer_list<std::string_view> parts) {
    const fs::path temporary = TemporaryBeside(target);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        for (std::string_view part : parts) {
            file.write(part.data(), static_cast<std::streamsize>(part.size()));
        }
        // Closing flushes, so a write fault that only shows when the buffer is flushed is still
        // caught by the test below.
        file.close();
        if (!file) {
            const std::error_code reason(errno, std::generic_category());  // before remove()
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw IoError("cannot write " + target.string() + ": " + reason.message());
        }
    }
    MoveInto(temporary, target);
}

bool CopyFileReplacing(const fs::path& source, const fs::path& target) {
    const fs::path temporary = TemporaryBeside(target);
    std::error_code error;
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error);
    if (error) {
        // The error code is reused only to silence remove; its result is not looked at.
        fs::remove(temporary, error);
        return false;
    }
    try {
        MoveInto(temporary, target);
    } catch (const IoError&) {
        return false;
    }
    return true;
}

}  // namespace launcher
