#pragma once
// Small rules of the application controller, kept free of the window toolkit so they are
// tested on their own.

#include <cstdint>
#include <string>
#include <string_view>

namespace launcher::app {

// The browser program named by a "HTTP\Shell\open\command" value: the text between its first
// and second double quote; empty when the value has no quote.
std::string BrowserFromCommand(std::string_view command_value);

struct Point {
    int left = 0;
    int top = 0;
};

// Top-left corner that centres a dialog over the launcher window (divisions truncate toward
// zero, so a dialog larger than the window is placed left of and above it).
Point CentredOver(int owner_left, int owner_top, int owner_width, int owner_height,
                  int dialog_width, int dialog_height);

// A rectangle of the screen (the part that windows may use).
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// `at` moved just enough that a window of `width` x `height` lies inside `area`; a window
// larger than the area keeps its top-left corner (caption and close button) visible.
Point KeptInside(Point at, int width, int height, const Area& area);

// Where a window of `width` x `height` opens: centred in `area`, never beyond it.
Point CentredInside(int width, int height, const Area& area);

// The three-line message shown when the display cannot be switched to 32 bits per pixel.
std::string TrueColorFailureMessage(long code);

// Caption of the phone-code button during its countdown: whole seconds left and "秒后".
std::string PhoneCountdownCaption(std::uint32_t end_tick, std::uint32_t now_tick);

}  // namespace launcher::app
