/*
 * Runs one package job. DownLoad calls Passes, which refuses the job at once when release keys are
 * required and the spec lacks a signed sha256 or size. Otherwise Passes loops between a transfer
 * through the mirrors (Transfer, FromMirrors, TransferFrom) and, once the file is complete, a
 * digest check and an unpacking. count_ counts passes, and a first digest mismatch resets it.
 * staged_ carries files unpacked during a transfer from byte 0 until Unpack commits them. step_,
 * cur_ and max_ are atomics the UI reads while the job runs.
 */
#include "core/update/package_job.hpp"

#include <system_error>

#include "core/common/error.hpp"
#include "core/trust/release_policy.hpp"
#include "core/update/release_checks.hpp"

namespace launcher::update {

namespace fs = std::filesystem;

namespace {

// Mirrors are used only when given and the spec has a path. Otherwise a one-entry choice is built
// from the url and path_ stays empty, so the url alone is the address.
bool UsesMirrors(const MirrorChoice* mirrors, const PackageJobSpec& spec) {
    return mirrors != nullptr && !spec.path.empty();
}

}  // namespace

// The order of initialisation matters: url_only_ is declared before mirrors_, so mirrors_ can bind
// to the choice it owns.
TDownLoadFile::TDownLoadFile(PackageJobSpec spec, fs::path folder, MirrorChoice* mirrors)
    : spec_(std::move(spec)),
      url_only_(UsesMirrors(mirrors, spec_)
                    ? nullptr
                    : std::make_unique<MirrorChoice>(RunMirrors(spec_.url, {}))),
      mirrors_(url_only_ ? *url_only_ : *mirrors),
      path_(url_only_ ? std::string() : spec_.path),
      folder_(std::move(folder)),
      full_name_(folder_ / spec_.file_name) {}

void TDownLoadFile::DownLoad(PackageServices& services, const NameRepair& naming,
                             const std::atomic<bool>& cancel) {
    Passes(services, naming, cancel);
    staged_.reset();  // a job ended unfinished keeps nothing it staged
}

void TDownLoadFile::Passes(PackageServices& services, const NameRepair& naming,
                           const std::atomic<bool>& cancel) {
    if (const auto refused = PackageRefusal(spec_)) {
        failure_ = refusal_ = *refused;
        return;
    }
    // Example: pass 0 is cut short, so count_ becomes 1. Pass 1 completes, so count_ becomes 2. If
    // the unpacking then fails, PassLimitReached stops the job.
    while (!stop_) {
        if (down_finish_) {
            step_ = TDownLoadStep::dUnZipFile;
            if (!DigestMatches()) {
                if (!failure_.empty())
                    return;
                // The continue skips ++count_; DigestMatches has already reset count_ to 0.
                continue;  // fetched again from byte 0, with fresh passes
            }
            if (Unpack(services, naming, cancel)) {
                finish_ = true;
                return;
            }
            if (PassLimitReached())
                return;
        } else {
            if (PassLimitReached())
                return;
            step_ = TDownLoadStep::dDownLoad;
            // An IoError thrown by Transfer leaves DownLoad through the exception.
            Transfer(services, cancel);
        }
        ++count_;
    }
}

void TDownLoadFile::Transfer(PackageServices& services, const std::atomic<bool>& cancel) {
    cur_ = 0;
    max_ = 0;
    TransferOutcome outcome;
    const std::optional<std::string> failure = FromMirrors(
        mirrors_,
        [&](std::size_t mirror, std::int64_t& bytes) {
            // `bytes` tells FromMirrors how much this mirror delivered, measured as the growth of
            // cur_.
            const std::int64_t before = cur_;
            auto failed = TransferFrom(mirror, services, cancel, outcome);
            bytes = cur_ - before;
            return failed;
        },
        cancel);
    if (outcome.end == TransferEnd::kFailed) {
        failure_ = spec_.file_name + ": " + failure.value_or(outcome.error);
        if (outcome.over_limit) {
            if (spec_.size > 0)
                failure_ = spec_.file_name + ": larger than the " + std::to_string(spec_.size) +
                           " bytes published for it";
            if (trust::ReleaseKeysRequired())
                refusal_ = RefusedLine(spec_.file_name, failure_.substr(spec_.file_name.size() + 2));
        }
        throw IoError(failure_);
    }
    if (outcome.end == TransferEnd::kComplete) {
        // Shows the transfer as full even when the last progress callback reported less.
        cur_ = max_.load();
        down_finish_ = true;
        failure_.clear();
    } else {
        // A cut-short transfer is not an error. The text stays only for the case where no pass
        // remains, and the next pass resumes from the file's length.
        failure_ = spec_.file_name + ": the transfer ended before the end of the package " +
                   failure.value_or(outcome.error);
    }
}

std::optional<std::string> TDownLoadFile::TransferFrom(std::size_t mirror,
                                                      PackageServices& services,
                                                      const std::atomic<bool>& cancel,
                                                      TransferOutcome& outcome) {
    const TransferProgressFn progress = [this](std::int64_t done, std::int64_t total) {
        cur_ = done;
        // A negative total (unknown) is shown as 0.
        max_ = total < 0 ? 0 : total;
    };
    const std::string url = mirrors_.Base(mirror) + path_;
    // Only a package fetched from its first byte can be unpacked as it arrives.
    std::error_code error;
    const bool fresh = !fs::exists(full_name_, error) || fs::file_size(full_name_, error) == 0;
    // The signed size when positive, else kUnsignedPackageCap.
    const std::int64_t limit = TransferLimit(spec_.size, kUnsignedPackageCap);
    StreamedTransfer streamed =
        fresh ? services.TransferUnpacking(url, full_name_, folder_, progress, cancel, limit)
              : StreamedTransfer{services.Transfer(url, full_name_, progress, cancel, limit), {}};
    outcome = streamed.transfer;
    staged_ = std::move(streamed.staged);
    last_mirror_ = mirror;
    if (outcome.over_limit) {
        // Nothing of a package past its published size is kept or unpacked.
        staged_.reset();
        std::error_code ignored;
        fs::remove(full_name_, ignored);
    }
    if (outcome.end == TransferEnd::kComplete)
        return std::nullopt;
    return outcome.error.empty() ? std::string("the transfer ended early") : outcome.error;
}

bool TDownLoadFile::DigestMatches() {
    // Without a published digest, any complete file is accepted.
    if (!spec_.digest)
        return true;
    const auto digest = FileDigestHex(full_name_, spec_.digest->kind);
    if (digest && *digest == spec_.digest->hex)
        return true;
    staged_.reset();  // unpacked from bytes that are not the published package
    // The mirror that served the last bytes is held responsible for the mismatch.
    if (last_mirror_)
        mirrors_.Penalise(*last_mirror_);
    // A second mismatch ends the job and deletes the file.
    if (refetched_) {
        failure_ = spec_.file_name + ": the package differs from the published digest";
        if (trust::ReleaseKeysRequired())
            refusal_ = RefusedLine(spec_.file_name, "its sha256 differs from the signed one");
        std::error_code ignored;
        fs::remove(full_name_, ignored);  // bytes nobody published stay nowhere
        return false;
    }
    // On the first mismatch the file is deleted and down_finish_ and count_ are reset, so the
    // package is fetched from byte 0 with a fresh budget of two passes.
    refetched_ = true;
    std::error_code ignored;
    fs::remove(full_name_, ignored);
    down_finish_ = false;
    count_ = 0;
    return false;
}

bool TDownLoadFile::Unpack(PackageServices& services, const NameRepair& naming,
                           const std::atomic<bool>& cancel) {
    cur_ = 0;
    // During unpacking cur_ counts percent, so the maximum is 100.
    max_ = 100;
    const UnpackProgressFn progress = [this](std::int32_t percent) { cur_ = percent; };
    // Files staged while downloading are put in place; should that fail, the next attempt
    // unpacks the downloaded file.
    unpacked_while_downloading_ = staged_ != nullptr;
    const UnpackOutcome outcome = staged_ ? staged_->Commit(progress)
                                          : services.Unpack(full_name_, folder_, progress, cancel);
    staged_.reset();
    refused_ = outcome.refused;
    if (!outcome.ok) {
        failure_ = spec_.file_name + ": " + outcome.error;
        return false;
    }
    failure_.clear();
    // The names are repaired only after a successful unpacking, over the whole folder.
    ModifyExeFileName(folder_, naming,
                      [&services](const fs::path& program) { return services.Describe(program); });
    return true;
}

}  // namespace launcher::update
