// A window's surface put through a presenter with no screen, as the command-line tools
// use it: what the presenter would put on the screen, read back, so that the presenters
// can be compared pixel for pixel. The cpu presenter's screen is its converted frame; the
// gpu presenter's is drawn by the graphics processor into a framebuffer of its own
// (EGL, with no window) and read back. The system's own code never includes this.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ScreenTesting {

// Opens the presenter that `presenter` names ("gpu" or "cpu"), or with null the one that
// PLIMORA_PRESENTER chooses. False, with the reason in `why`, where "gpu" is asked for
// and no context can be had.
bool Open(const char* presenter, std::string* why);
// "gpu" or "cpu", once open.
const char* PresenterName();
// Presents the window's surface now, `nowMs` the show's clock: as on a screen, a frame
// goes only when the surface or the colours changed, the gpu presenter sending only the
// rows changed since its last frame. With PLIMORA_PRESENT_STATS=1 each second of that
// clock ends with the stats line. False, with the reason in `why`, where it cannot.
bool Present(HWND window, int64_t nowMs, std::string* why);
// The screen after the last frame: width x height pixels of 24-bit RGB, top row first.
std::vector<uint8_t> Screen(int* width, int* height);
void Close();

} // namespace ScreenTesting
