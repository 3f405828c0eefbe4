// Feeds arbitrary bytes to the unpacker as a package and as an entry name: nothing may be
// written outside the destination, whatever the archive says.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/archive/archive.hpp"
#include "platform/archive/entry_path.hpp"

namespace {

namespace fs = std::filesystem;

// Removes the scratch folder when the process ends, so a run leaves nothing behind.
struct RemovedAtExit {
    fs::path folder;
    ~RemovedAtExit() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const fs::path& Work() {
    static const RemovedAtExit work{fs::temp_directory_path() /
                                    ("fuzz_archive_" + std::to_string(::getpid()))};
    return work.folder;
}

void CheckName(const std::string& name) {
    const auto safe = launcher::platform::SafeEntryPath(name);
    if (!safe)
        return;
    if (safe->empty() || safe->front() == '/' || safe->find('\\') != std::string::npos)
        std::abort();
    for (const auto& part : fs::path(*safe)) {
        if (part == "..")
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckName(bytes);
    const fs::path archive = Work() / "input.bin";
    const fs::path out = Work() / "root" / "out";
    fs::remove_all(Work());
    fs::create_directories(out);
    std::ofstream(archive, std::ios::binary) << bytes;
    launcher::platform::UnpackArchive(archive, out);
    // The destination's parent holds only the destination: nothing was written beside it.
    for (const auto& entry : fs::directory_iterator(Work() / "root")) {
        if (entry.path() != out)
            std::abort();
    }
    return 0;
}
