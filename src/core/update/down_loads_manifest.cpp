// TDownLoads: a published release manifest takes the place of the packages.
#include "core/update/down_loads.hpp"
#include "core/update/manifest_update.hpp"

namespace launcher::update {

// Moves to kDownloading before the manifest update so that the progress counts its bytes. When no
// manifest is published, it goes back to kGetInfo and returns false, leaving GetUpgrade to plan
// packages. On success repair_ is consumed, the outcome's errors join the red lines and its notes
// the ordinary ones, and an incomplete outcome makes AllJobsFinished false.
bool TDownLoads::RunManifest() {
    const ManifestRunSettings settings{settings_.client_dir,
                                       settings_.win_url,
                                       settings_.digest_cache,
                                       repair_,
                                       FreeSpace,
                                       &mirrors_,
                                       settings_.mirrors};
    shared_.state = PipelineState::kDownloading;  // the bars count the plan's bytes from here
    std::optional<ManifestOutcome> outcome = RunManifestUpdate(settings, services_, shared_, cancel_);
    if (!outcome) {
        shared_.state = PipelineState::kGetInfo;
        return false;
    }
    repair_ = false;
    version_checked_ = true;
    used_manifest_ = true;
    manifest_incomplete_ = !outcome->complete;
    refusals_.insert(refusals_.end(), outcome->errors.begin(), outcome->errors.end());
    notes_.insert(notes_.end(), outcome->notes.begin(), outcome->notes.end());
    shared_.current_job = nullptr;
    return true;
}

}  // namespace launcher::update
