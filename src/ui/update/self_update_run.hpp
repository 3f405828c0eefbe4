#pragma once
// The launcher's own update at start-up: the check and transfer on a worker thread while the
// window stays responsive, then the swap script started as a process of its own.

#include <filesystem>

#include "ui/update/update_runs.hpp"

namespace launcher::ui {

// True when the swap script has been started and the launcher must end now. `executable` is
// the running launcher's file.
bool RunSelfUpdate(const UpdateRunContext& context, const std::filesystem::path& executable);

}  // namespace launcher::ui
