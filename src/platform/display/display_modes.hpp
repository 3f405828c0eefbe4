#pragma once
// Where the game settings dialog learns the display's modes. The X11 source asks XRandR; a test
// gives its own list.

#include <vector>

#include "core/settings/game_setting_rules.hpp"

namespace launcher::platform {

class DisplayModeSource {
  public:
    virtual ~DisplayModeSource() = default;
    // The modes in enumeration order; empty when none can be had.
    virtual std::vector<settings::DisplayMode> Modes() const = 0;
};

// The modes of the X display's primary output (else its first connected output) through
// XRandR 1.3 or later. Empty without an X display or without the extension.
class XRandRModeSource : public DisplayModeSource {
  public:
    std::vector<settings::DisplayMode> Modes() const override;
};

}  // namespace launcher::platform
