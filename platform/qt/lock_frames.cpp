// The frames of the saver's lock on a Wayland compositor: each output's part of the
// saver's surface converted into shared-memory buffers of the output's configured size,
// with the lock's dialogs (the prompt, the notice) drawn over the frame of the output that
// shows them, once per refresh at most and only when something changed.

#include "platform/core/window_system.h"
#include "platform/qt/present_report.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"
#include "platform/qt/wayland_lock_parts.h"
#include "platform/screen_lock.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A frame callback that the compositor has not sent after this many refreshes is taken
// as sent (an output that is off sends none), so that no output's frames stop for good.
constexpr int kMostRefreshesWaited = 30;

void Released(void* data, wl_buffer*) {
    static_cast<LockBuffer*>(data)->busy = false;
}
const wl_buffer_listener kBufferListener = {Released};

} // namespace

void DropLockBuffer(LockBuffer& b) {
    if (b.buffer != nullptr) {
        wl_buffer_destroy(b.buffer);
    }
    if (b.pixels != nullptr) {
        munmap(b.pixels, b.bytes);
    }
    b = LockBuffer{};
}

bool MakeLockBuffer(wl_shm* shm, LockBuffer& b, int width, int height, uint32_t format) {
    DropLockBuffer(b);
    const size_t stride = size_t(width) * 4;
    const size_t bytes = stride * size_t(height);
    const int fd = memfd_create("plimora-lock", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    void* pixels = ftruncate(fd, off_t(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (pixels != MAP_FAILED) {
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, int32_t(stride), format);
        wl_shm_pool_destroy(pool);
        b.pixels = pixels;
        b.bytes = bytes;
        b.width = width;
        b.height = height;
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    close(fd);
    return pixels != MAP_FAILED;
}

namespace {

// The lock's dialogs (the prompt, the notice), bottom first, with their pictures and
// where they go in the buffer of `o`: where they stand from the primary screen's centre
// (the prompt centres itself on it), from this output's centre, and inside it.
std::vector<DrawnDialog> DialogsOn(const WaylandLock& lock, const LockOutput& o) {
    std::vector<DrawnDialog> dialogs;
    const QRect primary = PrimaryScreenGeometry();
    const double ratio = DeviceRatio();
    for (HWND window : TopLevelWindowsBottomUp()) {
        QWidget* widget = window != lock.saver && CoveringOwnerOf(window) == lock.saver
                              ? WidgetOf(window)
                              : nullptr;
        if (widget == nullptr || !widget->isVisible() || widget->width() <= 0) {
            continue;
        }
        DrawnDialog d;
        d.widget = widget;
        d.picture = QImage(QSize(ToDevice(widget->width()), ToDevice(widget->height())),
                           QImage::Format_RGB32);
        d.picture.setDevicePixelRatio(ratio);
        d.picture.fill(Qt::black);
        widget->render(&d.picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPoint offset = widget->geometry().topLeft() - primary.center();
        const int width = o.width * o.scale, height = o.height * o.scale;
        d.at = QPoint(
            std::clamp(width / 2 + ToDevice(offset.x()), 0, std::max(0, width - d.picture.width())),
            std::clamp(height / 2 + ToDevice(offset.y()), 0,
                       std::max(0, height - d.picture.height())));
        dialogs.push_back(std::move(d));
    }
    return dialogs;
}

void FrameShown(void* data, wl_callback* callback, uint32_t) {
    auto* o = static_cast<LockOutput*>(data);
    wl_callback_destroy(callback);
    if (o->frame == callback) {
        o->frame = nullptr;
    }
}
const wl_callback_listener kFrameListener = {FrameShown};

// Puts the frame (and the dialogs, on the output that shows them) on one output, when
// something changed and the compositor has shown the last one.
void PresentOutput(WaylandLock& lock, LockOutput& o, const EmulatedSurface* surface,
                   std::vector<DrawnDialog> dialogs) {
    if (!o.configured || o.surface == nullptr) {
        return;
    }
    if (o.frame != nullptr && ++o.refreshesWaited < kMostRefreshesWaited) {
        return; // the compositor has not shown the last one yet
    }
    const bool stale = surface != nullptr && o.shown.Stale(*surface);
    if (!o.again && !stale && dialogs == o.dialogs) {
        return;
    }
    const int width = o.width * o.scale, height = o.height * o.scale;
    size_t k = 0;
    while (k < o.buffers.size() && o.buffers[k].busy) {
        ++k;
    }
    if (k == o.buffers.size()) {
        return; // every buffer is still the compositor's
    }
    LockBuffer& b = o.buffers[k];
    if (b.buffer == nullptr || b.width != width || b.height != height) {
        o.converted[k].Invalidate();
        if (!MakeLockBuffer(lock.shm, b, width, height)) {
            return;
        }
    }
    auto* pixels = static_cast<uint32_t*>(b.pixels);
    WindowFacts facts;
    ReadWindowFacts(lock.saver, &facts);
    const int surfaceWidth = facts.clientWidth, surfaceHeight = facts.clientHeight;
    if (surface == nullptr || surfaceWidth <= 0 || surfaceHeight <= 0) {
        std::memset(pixels, 0, b.bytes);
    } else {
        // The output's part of the saver's surface; an output beyond it (plugged in while
        // the saver runs) shows the surface again from its other side, a picture of the
        // same tiles flowing from its first frame, rather than a black one.
        const QPoint origin(ToDevice(o.x - lock.origin.x()), ToDevice(o.y - lock.origin.y()));
        const auto wrap = [](int v, int size) { return ((v % size) + size) % size; };
        for (int row = 0; row < height;) {
            const int top = wrap(origin.y() + row, surfaceHeight);
            const int rows = std::min(surfaceHeight - top, height - row);
            for (int column = 0; column < width;) {
                const int left = wrap(origin.x() + column, surfaceWidth);
                const int columns = std::min(surfaceWidth - left, width - column);
                o.converted[k].Convert(*surface, QRect(left, top, columns, rows),
                                       pixels + size_t(row) * size_t(width) + size_t(column),
                                       size_t(width), QPoint(left, top));
                column += columns;
            }
            row += rows;
        }
        o.shown.MarkPresented(*surface);
    }
    if (!dialogs.empty()) {
        QImage target(static_cast<uchar*>(b.pixels), width, height, width * 4,
                      QImage::Format_RGB32);
        QPainter painter(&target);
        for (const DrawnDialog& d : dialogs) {
            painter.drawImage(d.at, d.picture);
        }
    }
    o.dialogs = std::move(dialogs);
    o.again = false;
    b.busy = true;
    // The buffer's scale goes with it: the output's scale may have changed since the last
    // one, and a buffer taken at the old scale would have another size than the configured
    // one, which the session lock ends the program's connection for.
    if (o.surfaceScale != o.scale) {
        wl_surface_set_buffer_scale(o.surface, o.scale);
        o.surfaceScale = o.scale;
    }
    wl_surface_attach(o.surface, b.buffer, 0, 0);
    wl_surface_damage(o.surface, 0, 0, INT32_MAX, INT32_MAX);
    if (o.frame != nullptr) {
        wl_callback_destroy(o.frame);
    }
    o.frame = wl_surface_frame(o.surface);
    wl_callback_add_listener(o.frame, &kFrameListener, &o);
    o.refreshesWaited = 0;
    wl_surface_commit(o.surface);
    if (lock.report != nullptr) {
        lock.report->Count(uint64_t(b.bytes), lock.newFrame);
        lock.newFrame = false;
    }
    o.drawn = true;
}

} // namespace

bool AnyLockDialog(const WaylandLock& lock) {
    for (HWND window : TopLevelWindowsBottomUp()) {
        if (window != lock.saver && CoveringOwnerOf(window) == lock.saver) {
            QWidget* widget = WidgetOf(window);
            if (widget != nullptr && widget->isVisible()) {
                return true;
            }
        }
    }
    return false;
}

void PresentOnLock(WaylandLock& lock) {
    const EmulatedSurface* surface = WindowSurface(lock.saver);
    const bool dialogsUp = AnyLockDialog(lock);
    if (!dialogsUp) {
        lock.dialogOutput = nullptr;
    } else if (lock.dialogOutput == nullptr) {
        // The dialogs open where the pointer is, else on the first output.
        lock.dialogOutput = lock.pointerOutput;
        for (auto& o : lock.outputs) {
            if (lock.dialogOutput == nullptr && o->configured) {
                lock.dialogOutput = o.get();
            }
        }
    }
    ShowLockCursor(lock, dialogsUp);
    lock.newFrame = true;
    bool everyOutputDrawn = true; // with no output at all, nothing shows the desktop
    for (auto& o : lock.outputs) {
        PresentOutput(lock, *o, surface,
                      o.get() == lock.dialogOutput ? DialogsOn(lock, *o)
                                                   : std::vector<DrawnDialog>{});
        everyOutputDrawn = everyOutputDrawn && o->drawn;
    }
    // The overlays hold the screen once each output has shown one (the session lock says
    // so itself).
    if (lock.sessionLock == nullptr && everyOutputDrawn) {
        ReportScreenLocked();
    }
    wl_display_flush(lock.display);
}
