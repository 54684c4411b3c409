// The saver shown as a screen-saver daemon's modules are run by hand: in an ordinary
// window of its own, and with the frame rate drawn over the picture.
#pragma once

#include "platform/types.h"

struct ShowOptionsRecord {
    BOOL InWindow = 0; // an ordinary window of its own (-window)
    BOOL ShowFps = 0;  // the frame rate in the picture's lower left corner (-fps)
};
extern ShowOptionsRecord ShowOptions;

// What the frame-rate line shows and when it was last measured.
struct FrameRateRecord {
    DWORD Start = 0;    // when the current second began, in milliseconds
    BOOL Started = 0;   // Start has been taken
    int Frames = 0;     // groups drawn since Start
    char Text[32] = {}; // the line drawn, empty until the first second has passed
};
extern FrameRateRecord FrameRate;

// The saver window's procedure when one of the show options is on: the saver's own
// procedure beneath, and
//   - in a window: the window manager's close ends the show, and so do Escape and Q;
//     the pointer is shown and moves, clicks and the window's activation do nothing;
//     the space bar still reverses the flow; there is no password;
//   - with the frame rate: after every drawing tick, the frames drawn over the last
//     whole second, as "NN.N fps", drawn through the display's text path (white on
//     black, the fixed greys) in the lower left corner: each second, and after every
//     tick while the tile is still being drawn beneath it.
LRESULT ShownSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The saver in an ordinary window of its own, titled "Plimora": 1 when it exists.
BOOL CreateSaverInWindow(HINSTANCE instance);
