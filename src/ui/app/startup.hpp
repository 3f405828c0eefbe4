#pragma once

namespace launcher::ui {

// The launcher's entry sequence: configuration title, single instance, display depth,
// controller, windows in their fixed order, then the event loop. Returns the exit code.
int RunLauncher(int argc, char** argv);

}  // namespace launcher::ui
