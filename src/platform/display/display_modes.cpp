/*
 * Reads the modes of one connected output through XRandR for the settings dialog. Modes opens its
 * own display connection, checks for RandR 1.3, takes the current screen resources, picks the
 * primary output when it is connected and otherwise the first connected output in resource order,
 * and maps that output's mode ids to width and height pairs. Xlib's error handler is replaced for
 * these requests and restored only after XSync has delivered any pending errors. The display, the
 * resources and the output info are freed through unique_ptr deleters on every return path.
 */
#include "platform/display/display_modes.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace launcher::platform {

namespace {

// A request about an output that went away meanwhile must not end the process through Xlib's
// default error handler.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ResourcesFree {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputInfoFree {
    void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
using OutputInfo = std::unique_ptr<XRROutputInfo, OutputInfoFree>;

bool HasRandR13(Display* display) {
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // XRRGetOutputPrimary and XRRGetScreenResourcesCurrent need RandR 1.3: versions 1.3 and 2.0
    // pass, 1.2 fails.
    return XRRQueryExtension(display, &event_base, &error_base) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 3));
}

OutputInfo ConnectedOutput(Display* display, XRRScreenResources* resources, RROutput output) {
    OutputInfo info(XRRGetOutputInfo(display, resources, output));
    // A disconnected output counts as none, so the caller moves on to the next one.
    if (info && info->connection != RR_Connected)
        info.reset();
    return info;
}

OutputInfo ChosenOutput(Display* display, XRRScreenResources* resources) {
    const RROutput primary = XRRGetOutputPrimary(display, DefaultRootWindow(display));
    if (primary != None) {
        if (OutputInfo info = ConnectedOutput(display, resources, primary))
            return info;
    }
    // Reached when there is no primary output or when it is not connected.
    for (int i = 0; i < resources->noutput; ++i) {
        if (OutputInfo info = ConnectedOutput(display, resources, resources->outputs[i]))
            return info;
    }
    return nullptr;
}

std::vector<settings::DisplayMode> OutputModes(const XRROutputInfo& output,
                                               const XRRScreenResources& resources) {
    std::vector<settings::DisplayMode> modes;
    for (int i = 0; i < output.nmode; ++i) {
        // Each mode id of the output is looked up in the screen's mode list, so the order follows
        // the output's list and an id missing there adds nothing; equal sizes at different refresh
        // rates come out as repeated entries.
        for (int m = 0; m < resources.nmode; ++m) {
            const XRRModeInfo& mode = resources.modes[m];
            if (mode.id == output.modes[i]) {
                modes.push_back({static_cast<std::int32_t>(mode.width),
                                 static_cast<std::int32_t>(mode.height)});
            }
        }
    }
    return modes;
}

}  // namespace

std::vector<settings::DisplayMode> XRandRModeSource::Modes() const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display || !HasRandR13(display.get()))
        return {};
    const auto previous = XSetErrorHandler(IgnoreError);
    std::vector<settings::DisplayMode> modes;
    // The current resources: asking the hardware again would stall the dialog for a second.
    const std::unique_ptr<XRRScreenResources, ResourcesFree> resources(
        XRRGetScreenResourcesCurrent(display.get(), DefaultRootWindow(display.get())));
    if (resources) {
        if (const OutputInfo output = ChosenOutput(display.get(), resources.get()))
            modes = OutputModes(*output, *resources);
    }
    // Waits until the server has answered every request, so any error is handled while IgnoreError
    // is still installed.
    XSync(display.get(), False);
    XSetErrorHandler(previous);
    return modes;
}

}  // namespace launcher::platform
