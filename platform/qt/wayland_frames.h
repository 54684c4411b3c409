// Frames put straight on a window's Wayland surface from shared-memory buffers of this
// program's own, as the X window's frames go from a shared-memory image: the codes are
// converted into the buffer that the compositor reads, with nothing between. Qt's own
// backing store would clear each frame's buffer (its buffers have an alpha channel) and,
// where the compositor keeps the last buffer until the next one comes (a compositor that
// renders on the processor), copy the whole frame into another buffer first: three
// passes over the frame instead of one. Internal to the Qt driver.
#pragma once

#include "platform/qt/frame_result.h"
#include "platform/qt/present_report.h"

#include <QPoint>

#include <functional>
#include <memory>

class EmulatedSurface;
class QObject;
class QWindow;

struct WaylandFrames;
struct WaylandFramesDeleter {
    void operator()(WaylandFrames* frames) const;
};

using WaylandFramesPtr = std::unique_ptr<WaylandFrames, WaylandFramesDeleter>;

// Null where the window is no Wayland surface or the compositor offers no shared memory
// in the pixel layout of the colour table. The frames put are counted in `report`, each
// as a new frame where `newFrames`, else as more of the same frame (another output).
// A frame held back because the compositor had not yet shown the last one is asked for
// again as soon as it has: `due` runs then, from the event loop, while `context` lives.
WaylandFramesPtr OpenWaylandFrames(QWindow* window, PresentReport* report, bool newFrames,
                                   QObject* context, std::function<void()> due);
// Puts the surface's frame, `source` (a surface pixel) at the window's top-left corner and
// the window `width` x `height` device pixels, when the frame changed or `again` (the
// window was exposed), and when the compositor has taken the last one (once per refresh);
// otherwise the frame is held back until the compositor shows the last one.
FrameResult ShowOnWaylandSurface(WaylandFrames& frames, const EmulatedSurface& surface,
                                 QPoint source, int width, int height, bool again);
