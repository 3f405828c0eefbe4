#pragma once
// Window-manager states the toolkit has no words for, set through the X display.

namespace launcher::platform {

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to the state property of the
// unmapped X window `window` on `display` (an Xlib Display*), keeping the states already there;
// the window manager reads them when the window is mapped. Nothing without a display.
void SkipTaskbarOnMap(void* display, unsigned long window);

}  // namespace launcher::platform
