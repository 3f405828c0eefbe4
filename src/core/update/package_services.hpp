#pragma once
// What the package pipeline needs from the platform: transfers, the version document, unpacking
// and program descriptions. The core runs the pipeline; the platform layer implements these.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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
    bool over_limit = false;  // failed because the file would have grown past its limit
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

// A package unpacked while it downloaded and checked against its directory, its files still
// under temporary names. Destroying it removes whatever Commit did not put in place.
class StagedUnpack {
  public:
    virtual ~StagedUnpack() = default;
    // Renames every file into place; the outcome reads as an unpacking's would.
    virtual UnpackOutcome Commit(const UnpackProgressFn& progress) = 0;
};

struct StreamedTransfer {
    TransferOutcome transfer;
    // Set only after a complete transfer whose every entry the stream settled; otherwise the
    // downloaded file is to be unpacked.
    std::unique_ptr<StagedUnpack> staged;
};

class PackageServices {
  public:
    virtual ~PackageServices() = default;

    // Fetches `url` into `file`, continuing from the file's current length with a byte range;
    // an answer with the whole file starts the file again from byte 0. A file that would grow
    // past `max_bytes` fails the transfer (kFailed).
    virtual TransferOutcome Transfer(const std::string& url, const std::filesystem::path& file,
                                     const TransferProgressFn& progress,
                                     const std::atomic<bool>& cancel, std::int64_t max_bytes) = 0;
    // Transfer of a new file that also unpacks the package into `folder` as its bytes arrive.
    // Services that cannot only transfer.
    virtual StreamedTransfer TransferUnpacking(const std::string& url,
                                               const std::filesystem::path& file,
                                               const std::filesystem::path& /*folder*/,
                                               const TransferProgressFn& progress,
                                               const std::atomic<bool>& cancel,
                                               std::int64_t max_bytes) {
        return {Transfer(url, file, progress, cancel, max_bytes), nullptr};
    }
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
