/*
 * Adds the skip-taskbar and skip-pager states to a window's _NET_WM_STATE property. The current
 * atoms are read, each of the two is appended only when absent, and the whole list is written back
 * with PropModeReplace, then flushed so the server holds it before the window is mapped.
 */
#include "platform/display/window_state.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace launcher::platform {

namespace {

std::vector<Atom> StateAtoms(Display* display, Window window, Atom state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    // At most 64 atoms are read; a missing property or one of another type or format yields an
    // empty list, so the write below replaces it with just the two states.
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &remaining, &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* values = reinterpret_cast<const Atom*>(data);  // Xlib stores longs
            atoms.assign(values, values + count);
        }
        XFree(data);
    }
    return atoms;
}

}  // namespace

void SkipTaskbarOnMap(void* opaque_display, unsigned long window) {
    auto* display = static_cast<Display*>(opaque_display);
    if (!display || !window)
        return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    std::vector<Atom> atoms = StateAtoms(display, window, state);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const Atom atom = XInternAtom(display, name, False);
        // Checking first keeps a repeated call from adding duplicates.
        if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    }
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
    XFlush(display);
}

}  // namespace launcher::platform
