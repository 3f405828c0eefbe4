#pragma once
// What the package pipeline needs from the platform: transfers, the version document, unpacking
// and program descriptions. The core runs the pipeline; the platform layer implements these.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace launcher::update {

enum class TransferEnd {
    kComplete,  // the whole document arrived
    kCutShort,  // the answer began but the connection ended before the document's end
    kFailed,    // no usable answer (no connection, time-out, error status, cancelled)
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::kFailed;
    std::string error;
};

struct UnpackOutcome {
    bool ok = false;
    std::string error;
    std::vector<std::string> written;  // relative names of the files written, in archive order
    std::vector<std::string> refused;  // entries that would have left the folder
};

// Progress of a transfer: bytes of the whole file so far and in all (-1 while unknown).
using TransferProgressFn = std::function<void(std::int64_t done, std::int64_t total)>;
using UnpackProgressFn = std::function<void(std::int32_t percent)>;

class PackageServices {
  public:
    virtual ~PackageServices() = default;

    // Fetches `url` into `file`, continuing from the file's current length with a byte range;
    // an answer with the whole file starts the file again from byte 0.
    virtual TransferOutcome Transfer(const std::string& url, const std::filesystem::path& file,
                                     const TransferProgressFn& progress,
                                     const std::atomic<bool>& cancel) = 0;
    // A small text document, or nothing when it cannot be fetched.
    virtual std::optional<std::string> FetchText(const std::string& url,
                                                 const std::atomic<bool>& cancel) = 0;
    virtual UnpackOutcome Unpack(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder,
                                 const UnpackProgressFn& progress,
                                 const std::atomic<bool>& cancel) = 0;
    // The FileDescription of a program, or empty.
    virtual std::string Describe(const std::filesystem::path& program) = 0;
};

}  // namespace launcher::update
