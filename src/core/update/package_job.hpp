#pragma once
// One package job of the pipeline: transfer with resumption, integrity check where a digest is
// published, unpacking and the name repair. Runs on the worker thread; its progress numbers are
// read by the UI thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/update/mirrors.hpp"
#include "core/update/name_repair.hpp"
#include "core/update/package_services.hpp"
#include "core/update/upgrade_plan.hpp"

namespace launcher::update {

enum class TFileType : std::uint8_t { ftBase, ftSelf, ftZip, ftRar, ft7z };
enum class TDownLoadStep : std::uint8_t { dDownLoad, dMoveFile, dUnZipFile, dInOne };

class TDownLoadFile {
  public:
    // A ZIP package job that downloads to `folder` / file name and unpacks into `folder`,
    // from the job's path under `mirrors` (which outlive the job) or, without them, its url.
    TDownLoadFile(PackageJobSpec spec, std::filesystem::path folder,
                  MirrorChoice* mirrors = nullptr);

    // Two passes at most: a transfer cut short is resumed once, a failed unpacking after a
    // complete first transfer is retried once. Within a pass a transfer that fails or breaks
    // off goes on from the file's length on the next mirror, until each was tried. A package
    // whose published digest differs is fetched again from byte 0 once, its mirror penalised. A transfer from byte 0 unpacks as it downloads; its files
    // are put in place only after the transfer completed and the digest matched, otherwise the
    // downloaded file is unpacked. Throws IoError when a transfer fails outright.
    void DownLoad(PackageServices& services, const NameRepair& naming,
                  const std::atomic<bool>& cancel);
    void Stop() { stop_ = true; }

    TFileType FileType() const { return TFileType::ftZip; }
    const std::string& FileName() const { return spec_.file_name; }
    const std::filesystem::path& FilePath() const { return folder_; }
    const std::filesystem::path& FullName() const { return full_name_; }
    const std::string& Url() const { return spec_.url; }
    bool Finish() const { return finish_; }
    std::int32_t DownLoadCount() const { return count_; }
    bool DownFinish() const { return down_finish_; }

    // Read from the UI thread while the job runs.
    TDownLoadStep Step() const { return step_.load(); }
    std::int64_t WorkCountCur() const { return cur_.load(); }
    std::int64_t WorkCountMax() const { return max_.load(); }

    // Why the job ended unfinished, and entries its package was refused to write; read after
    // the job ran.
    const std::string& Failure() const { return failure_; }
    // The red line when the job was refused (no signed sha256 or size, more bytes than signed,
    // another digest); empty otherwise.
    const std::string& Refusal() const { return refusal_; }
    const std::vector<std::string>& Refused() const { return refused_; }
    // Whether the files put in place were unpacked while the package downloaded.
    bool UnpackedWhileDownloading() const { return unpacked_while_downloading_; }

  private:
    void Passes(PackageServices& services, const NameRepair& naming,
                const std::atomic<bool>& cancel);
    bool PassLimitReached() const { return count_ >= 2 || stop_; }
    void Transfer(PackageServices& services, const std::atomic<bool>& cancel);
    // One transfer from `mirror`: nothing when it completed, else why not.
    std::optional<std::string> TransferFrom(std::size_t mirror, PackageServices& services,
                                            const std::atomic<bool>& cancel,
                                            TransferOutcome& outcome);
    // False when the package must be fetched again or the job ends.
    bool DigestMatches();
    bool Unpack(PackageServices& services, const NameRepair& naming,
                const std::atomic<bool>& cancel);

    PackageJobSpec spec_;
    std::unique_ptr<MirrorChoice> url_only_;  // when no mirrors were given
    MirrorChoice& mirrors_;
    std::string path_;  // under each mirror's base address
    std::optional<std::size_t> last_mirror_;  // served the last bytes of the file
    std::filesystem::path folder_;
    std::filesystem::path full_name_;
    bool finish_ = false;
    std::int32_t count_ = 0;
    std::atomic<bool> stop_{false};
    bool down_finish_ = false;
    bool refetched_ = false;
    std::atomic<TDownLoadStep> step_{TDownLoadStep::dDownLoad};
    std::atomic<std::int64_t> cur_{0};
    std::atomic<std::int64_t> max_{0};
    std::string failure_;
    std::string refusal_;
    std::vector<std::string> refused_;
    std::unique_ptr<StagedUnpack> staged_;  // from the last transfer, until unpacking
    bool unpacked_while_downloading_ = false;
};

}  // namespace launcher::update
