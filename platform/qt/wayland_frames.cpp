#include "platform/qt/wayland_frames.h"

#include "platform/core/display_driver.h"
#include "platform/qt/surface_presenter.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A frame callback that the compositor has not sent after this many refreshes is taken
// as sent (a surface that is not shown gets none), so that the show cannot stop.
constexpr int kMostRefreshesWaited = 30;

struct Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t bytes = 0;
    bool busy = false;          // the compositor reads it until it says released
    SurfacePresenter presenter; // what this buffer holds
};

} // namespace

struct WaylandFrames {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr; // this program's events, apart from Qt's
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    bool xrgb = false;
    std::array<Buffer, 3> buffers;
    int width = 0, height = 0;
    QPoint source;
    wl_callback* frameCallback = nullptr; // on Qt's queue: answered as soon as it comes
    int refreshesWaited = 0;
    bool held = false; // a frame waits for the compositor to show the last one
    QPointer<QObject> context;
    std::function<void()> due;
    SurfacePresenter shown; // what the screen shows
    PresentReport* report = nullptr;
    bool newFrames = true;
};

namespace {

void DropBuffers(WaylandFrames& f) {
    for (Buffer& b : f.buffers) {
        if (b.buffer != nullptr) {
            wl_buffer_destroy(b.buffer);
        }
        if (b.pixels != nullptr) {
            munmap(b.pixels, b.bytes);
        }
        b.buffer = nullptr;
        b.pixels = nullptr;
        b.busy = false;
        b.presenter.Invalidate();
    }
}

void Released(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener kBufferListener = {Released};

// The compositor has shown the last frame: a frame held back meanwhile goes now, once
// Qt's dispatch of the compositor's events is over, rather than at the next look for
// changed frames, by which time the next frame may be drawn and this one lost.
void FrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* f = static_cast<WaylandFrames*>(data);
    wl_callback_destroy(callback);
    if (f->frameCallback != callback) {
        return;
    }
    f->frameCallback = nullptr;
    if (f->held && f->context != nullptr && f->due) {
        f->held = false;
        QMetaObject::invokeMethod(f->context, f->due, Qt::QueuedConnection);
    }
}
const wl_callback_listener kFrameListener = {FrameDone};

void ShmFormat(void* data, wl_shm*, uint32_t format) {
    if (format == WL_SHM_FORMAT_XRGB8888) {
        static_cast<WaylandFrames*>(data)->xrgb = true;
    }
}
const wl_shm_listener kShmListener = {ShmFormat};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* f = static_cast<WaylandFrames*>(data);
    if (f->shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
        f->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        wl_shm_add_listener(f->shm, &kShmListener, f);
    }
}
void GlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemoved};

// One buffer of the frame's size in memory shared with the compositor; false without
// memory for it.
bool MakeBuffer(WaylandFrames& f, Buffer& b) {
    const size_t stride = size_t(f.width) * 4;
    b.bytes = stride * size_t(f.height);
    const int fd = memfd_create("plimora-frame", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool made = ftruncate(fd, off_t(b.bytes)) == 0;
    void* pixels =
        made ? mmap(nullptr, b.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    made = pixels != MAP_FAILED;
    if (made) {
        wl_shm_pool* pool = wl_shm_create_pool(f.shm, fd, int32_t(b.bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, f.width, f.height, int32_t(stride),
                                             WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        b.pixels = pixels;
        b.busy = false;
        b.presenter.Invalidate();
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    close(fd);
    return made;
}

} // namespace

void WaylandFramesDeleter::operator()(WaylandFrames* f) const {
    if (f == nullptr) {
        return;
    }
    DropBuffers(*f);
    if (f->frameCallback != nullptr) {
        wl_callback_destroy(f->frameCallback);
    }
    if (f->shm != nullptr) {
        wl_shm_destroy(f->shm);
    }
    if (f->registry != nullptr) {
        wl_registry_destroy(f->registry);
    }
    if (f->queue != nullptr) {
        wl_event_queue_destroy(f->queue);
    }
    delete f;
}

WaylandFramesPtr OpenWaylandFrames(QWindow* window, PresentReport* report, bool newFrames,
                                   QObject* context, std::function<void()> due) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (window == nullptr || native == nullptr ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return nullptr;
    }
    WaylandFramesPtr f(new WaylandFrames);
    f->display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    f->surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (f->display == nullptr || f->surface == nullptr) {
        return nullptr;
    }
    f->report = report;
    f->newFrames = newFrames;
    f->context = context;
    f->due = std::move(due);
    // The shared memory global and everything made from it answer on a queue of their own,
    // which Qt neither reads nor dispatches.
    f->queue = wl_display_create_queue(f->display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(f->display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), f->queue);
    f->registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(f->registry, &kRegistryListener, f.get());
    // Twice: the globals, then the formats of the shared memory.
    if (wl_display_roundtrip_queue(f->display, f->queue) < 0 ||
        wl_display_roundtrip_queue(f->display, f->queue) < 0 || f->shm == nullptr || !f->xrgb) {
        return nullptr;
    }
    return f;
}

FrameResult ShowOnWaylandSurface(WaylandFrames& f, const EmulatedSurface& surface, QPoint source,
                                 int width, int height, bool again) {
    wl_display_dispatch_queue_pending(f.display, f.queue);
    if (width <= 0 || height <= 0) {
        return FrameResult::NotShown;
    }
    if (f.frameCallback != nullptr && ++f.refreshesWaited < kMostRefreshesWaited) {
        // The compositor has not shown the last one yet: a changed frame waits for it.
        f.held = f.held || again || width != f.width || height != f.height || source != f.source ||
                 f.shown.Stale(surface);
        return FrameResult::NotShown;
    }
    f.held = false;
    if (width != f.width || height != f.height) {
        DropBuffers(f);
        f.shown.Invalidate();
        f.width = width;
        f.height = height;
    }
    if (source != f.source) {
        f.source = source;
        for (Buffer& b : f.buffers) {
            b.presenter.Invalidate();
        }
        f.shown.Invalidate();
    }
    // A buffer that the compositor is done with: one already made before one to make.
    Buffer* free = nullptr;
    for (Buffer& b : f.buffers) {
        if (!b.busy && (free == nullptr || (free->buffer == nullptr && b.buffer != nullptr))) {
            free = &b;
        }
    }
    if (free == nullptr) {
        return FrameResult::NotShown; // every buffer is still the compositor's
    }
    if (!again && !f.shown.Stale(surface)) {
        return FrameResult::NotShown;
    }
    if (free->buffer == nullptr && !MakeBuffer(f, *free)) {
        return FrameResult::NoMemory;
    }
    auto* pixels = static_cast<uint32_t*>(free->pixels);
    const QRect window(source, QSize(width, height));
    const QRect shown = window & QRect(0, 0, surface.Width(), surface.Height());
    if (shown != window) {
        std::memset(pixels, 0, free->bytes); // black beyond the surface
    }
    free->presenter.Convert(surface, shown, pixels, size_t(width), source);
    free->presenter.MarkPresented(surface);
    f.shown.MarkPresented(surface);
    free->busy = true;
    wl_surface_attach(f.surface, free->buffer, 0, 0);
    // All of it, in the surface's own units whatever its buffer scale.
    wl_surface_damage(f.surface, 0, 0, INT32_MAX, INT32_MAX);
    // The next frame waits until the compositor has shown this one: once per refresh.
    if (f.frameCallback != nullptr) {
        wl_callback_destroy(f.frameCallback);
    }
    // On the surface's own queue, Qt's, which Qt dispatches as the compositor's events come.
    f.frameCallback = wl_surface_frame(f.surface);
    wl_callback_add_listener(f.frameCallback, &kFrameListener, &f);
    f.refreshesWaited = 0;
    wl_surface_commit(f.surface);
    wl_display_flush(f.display);
    if (f.report != nullptr) {
        f.report->Count(uint64_t(free->bytes), f.newFrames);
    }
    return FrameResult::Shown;
}
