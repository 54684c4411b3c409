// Frames put on an X window through a connection of this program's own, converted
// straight from a surface's codes into the image that goes to the display: a
// shared-memory image where the display offers them (MIT-SHM), else a plain one sent
// through the connection. A shared-memory put is waited for before the image is written
// again. Module mode puts its frames on the daemon's window this way, saver mode on its
// own window. On a display with a writable colour table (8-bit PseudoColor) the image
// holds the codes themselves, put in the rows that changed, and the colours go to a table
// of the saver's own (x11_palette.h).
#pragma once

#include "platform/core/display_driver.h"
#include "platform/x11/x11_driver.h"

#include <memory>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/x11/x11_palette.h"

struct X11Frames {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    FrameForm form = FrameForm::Pixels;
    X11ColourTable colours; // the codes' own colour table (FrameForm::Codes)
    GC gc = nullptr;
    bool sharedMemory = false; // the display takes shared-memory images
    int completionEvent = -1;  // the event that says a shared-memory put is done
    XImage* image = nullptr;
    bool imageShared = false;
    XShmSegmentInfo segment{};
    bool putPending = false;
    int refreshesPending = 0;
    std::unique_ptr<FrameConverter> presenter;
    std::unique_ptr<X11Gl> gl; // the graphics processor presents, where PLIMORA_PRESENTER chose it
    FrameCounter* report = nullptr; // counts the frames put, where given
};

// Makes ready to put frames on the window of the visual and depth of `attributes`: the
// table of its pixel layout, or on a writable colour table one of the saver's own
// (installed again whenever another takes its place where `keepColoursInstalled`); a
// graphics context, shared memory where the display offers it; or the graphics
// processor's presenter on the window, where PLIMORA_PRESENTER chooses it. False, with
// the reason in `why`, for a visual that is not drawn into. `gone` tells whether the
// window went away meanwhile: the frames are then open, and none shows.
bool OpenFrames(X11Frames& frames, Display* display, Window window,
                const XWindowAttributes& attributes, bool keepColoursInstalled, bool* gone,
                std::string* why);
void CloseFrames(X11Frames& frames);
// The image of the given size (none for an empty one); false when there is no memory.
bool MakeFrameImage(X11Frames& frames, int width, int height);
// Takes the event if it says that a put is done, or concerns the window's colour table.
bool TakeFrameCompletion(X11Frames& frames, const XEvent& event);

// Puts the surface's frame when its pixels or colours changed, or `again` (the window was
// exposed), once the last put is done; an image of the surface's size is made first.
FrameResult ShowFrame(X11Frames& frames, const EmulatedSurface& surface, bool again);

// Errors of the display arrive as events: from KeepXErrors on, the last one's code is kept
// (LastXError), for the requests that check it after a round trip, and none ends the
// program.
void KeepXErrors();
int& LastXError();
