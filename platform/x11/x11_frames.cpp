#include "platform/core/emulated_display.h"
#include "platform/core/frame_conversion.h"
#include "platform/core/presenter_choice.h"
#include "platform/qt/host_window.h"

#include <QSocketNotifier>

#include <bit>
#include <cstdio>
#include <cstdlib>

#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/x11/x11_frames.h"

#include <X11/Xutil.h>

namespace {

// A shared-memory put that the display has not confirmed after this many refreshes is
// taken as done, so that a lost confirmation cannot stop the show.
constexpr int MostRefreshesPending = 30;

// The one pixel format drawn into: 32 bits, a pixel a 32-bit word.
constexpr int kBitsPerPixel = 32;

int lastXError = 0;
int KeepXError(Display*, XErrorEvent* error) {
    lastXError = error->error_code;
    return 0;
}

void DestroyImage(X11Frames& f) {
    if (f.image == nullptr) {
        return;
    }
    if (f.imageShared) {
        XShmDetach(f.display, &f.segment);
        shmdt(f.segment.shmaddr);
        f.image->data = nullptr;
        f.imageShared = false;
    }
    XDestroyImage(f.image); // frees a plain image's pixels too
    f.image = nullptr;
    f.putPending = false;
}

bool MakeSharedImage(X11Frames& f, int width, int height) {
    f.image = XShmCreateImage(f.display, f.visual, unsigned(f.depth), ZPixmap, nullptr, &f.segment,
                              unsigned(width), unsigned(height));
    if (f.image == nullptr) {
        return false;
    }
    const size_t bytes = size_t(f.image->bytes_per_line) * size_t(height);
    f.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* address = f.segment.shmid >= 0 ? shmat(f.segment.shmid, nullptr, 0) : nullptr;
    bool attached = false;
    if (address != nullptr && address != reinterpret_cast<void*>(-1)) {
        f.segment.shmaddr = f.image->data = static_cast<char*>(address);
        f.segment.readOnly = False;
        lastXError = 0;
        XShmAttach(f.display, &f.segment);
        XSync(f.display, False);
        attached = lastXError == 0;
        if (!attached) {
            shmdt(address);
        }
    }
    // The segment goes once both sides have let it go.
    if (f.segment.shmid >= 0) {
        shmctl(f.segment.shmid, IPC_RMID, nullptr);
    }
    if (!attached) {
        f.image->data = nullptr;
        XDestroyImage(f.image);
        f.image = nullptr;
        return false;
    }
    f.imageShared = true;
    return true;
}

void Put(X11Frames& f) {
    const auto width = unsigned(f.image->width), height = unsigned(f.image->height);
    if (f.imageShared) {
        XShmPutImage(f.display, f.window, f.gc, f.image, 0, 0, 0, 0, width, height, True);
        f.putPending = true;
        f.refreshesPending = 0;
    } else {
        XPutImage(f.display, f.window, f.gc, f.image, 0, 0, 0, 0, width, height);
    }
    XFlush(f.display);
    if (f.report != nullptr) {
        f.report->Count(uint64_t(f.image->bytes_per_line) * height);
    }
}

// PLIMORA_PRESENTER: the graphics processor on the window where the setting chooses it
// and a context for the window's visual can be made; the processor's frames otherwise.
void OpenChosenPresenter(X11Frames& f) {
    const PresenterSetting setting = PresenterSettingOfEnvironment();
    if (setting == PresenterSetting::Cpu) {
        return;
    }
    // auto refuses a software renderer before building anything on it.
    std::string reason, note;
    bool software = false;
    f.gl = WindowGl::Open(f.display, f.window, XVisualIDFromVisual(f.visual),
                          setting == PresenterSetting::Gpu, &software, &reason);
    if (ChoosePresenter(setting, f.gl != nullptr || software, software, &note) ==
        PresenterKind::Cpu) {
        f.gl.reset();
    }
    if (!note.empty()) {
        std::fprintf(stderr, "%s (%s)\n", note.c_str(), reason.c_str());
    }
}

// The graphics processor's frame; false where it failed, and the processor takes over.
bool ShowGlFrame(X11Frames& f, const EmulatedSurface& surface) {
    if (!f.gl->Present(surface)) {
        std::fputs("the graphics processor cannot present on the window: the processor does\n",
                   stderr);
        f.gl.reset();
        f.presenter->Invalidate();
        return false;
    }
    f.presenter->MarkPresented(surface);
    if (f.report != nullptr) {
        f.report->SetPresenter("gpu");
        f.report->Count(f.gl->BytesSent());
    }
    return true;
}

} // namespace

void KeepXErrors() {
    XSetErrorHandler(KeepXError);
}

int& LastXError() {
    return lastXError;
}

// Only TrueColor visuals of 32 bits per pixel are drawn into, which is what every display
// of today gives. The common layout (8 bits of red, green and blue from the top, in this
// processor's byte order) takes the display's own table, which the fastest conversion
// needs; any other takes one of its own.
bool OpenFrames(X11Frames& f, Display* display, Window window, Visual* visual, int depth,
                std::string* why) {
    f.display = display;
    f.window = window;
    f.visual = visual;
    f.depth = depth;
    int formats = 0;
    int bitsPerPixel = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
        for (int i = 0; i < formats; ++i) {
            if (list[i].depth == depth) {
                bitsPerPixel = list[i].bits_per_pixel;
            }
        }
        XFree(list);
    }
    if (visual->c_class != TrueColor || bitsPerPixel != kBitsPerPixel) {
        *why = "a visual of depth " + std::to_string(depth) + " and " +
               std::to_string(bitsPerPixel) +
               " bits per pixel; only TrueColor visuals of 32 bits per pixel are drawn into";
        return false;
    }
    const bool swap =
        (ImageByteOrder(display) == LSBFirst) != (std::endian::native == std::endian::little);
    const auto red = uint32_t(visual->red_mask), green = uint32_t(visual->green_mask),
               blue = uint32_t(visual->blue_mask);
    if (!swap && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) {
        f.presenter = std::make_unique<SurfacePresenter>(BuildColourTable);
    } else {
        f.presenter = std::make_unique<SurfacePresenter>(
            [=](const std::array<Rgb, 256>& colours, ColourTable* table) {
                BuildMaskedColourTable(colours, red, green, blue, swap, table);
            });
    }
    f.gc = XCreateGC(display, window, 0, nullptr);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    f.sharedMemory = XShmQueryVersion(display, &major, &minor, &pixmaps) != False;
    f.completionEvent = f.sharedMemory ? XShmGetEventBase(display) + ShmCompletion : -1;
    OpenChosenPresenter(f);
    return true;
}

void CloseFrames(X11Frames& f) {
    f.gl.reset();
    DestroyImage(f);
    if (f.gc != nullptr) {
        XFreeGC(f.display, f.gc);
        f.gc = nullptr;
    }
}

// Shared memory is tried while the display has taken it; a display that refuses it (one
// on another machine) gets plain images from then on.
bool MakeFrameImage(X11Frames& f, int width, int height) {
    DestroyImage(f);
    if (f.presenter) {
        f.presenter->Invalidate();
    }
    if (width <= 0 || height <= 0) {
        return true; // nothing to show
    }
    if (f.sharedMemory && MakeSharedImage(f, width, height)) {
        return true;
    }
    f.sharedMemory = false;
    f.image = XCreateImage(f.display, f.visual, unsigned(f.depth), ZPixmap, 0, nullptr,
                           unsigned(width), unsigned(height), kBitsPerPixel, 0);
    if (f.image == nullptr) {
        return false;
    }
    f.image->data =
        static_cast<char*>(std::malloc(size_t(f.image->bytes_per_line) * size_t(height)));
    if (f.image->data == nullptr) {
        XDestroyImage(f.image);
        f.image = nullptr;
        return false;
    }
    return true;
}

bool TakeFrameCompletion(X11Frames& f, const XEvent& event) {
    if (event.type != f.completionEvent) {
        return false;
    }
    // A late confirmation of an image already replaced (after a resize) says nothing
    // about the current one's put.
    const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
    if (f.imageShared && completion.shmseg == f.segment.shmseg) {
        f.putPending = false;
    }
    return true;
}

FrameResult ShowFrame(X11Frames& f, const EmulatedSurface& surface, bool again) {
    if (f.gl) {
        if (!f.presenter->Stale(surface) && !again) {
            return FrameResult::NotShown;
        }
        if (ShowGlFrame(f, surface)) {
            return FrameResult::Shown;
        }
    }
    if (f.image == nullptr || f.image->width != surface.Width() ||
        f.image->height != surface.Height()) {
        if (!MakeFrameImage(f, surface.Width(), surface.Height())) {
            return FrameResult::NoMemory;
        }
        if (f.image == nullptr) {
            return FrameResult::NotShown;
        }
    }
    if (f.putPending && ++f.refreshesPending < MostRefreshesPending) {
        return FrameResult::NotShown;
    }
    const bool stale = f.presenter->Stale(surface);
    if (!stale && !again) {
        return FrameResult::NotShown;
    }
    if (stale) {
        f.presenter->ConvertInto(surface, reinterpret_cast<uint32_t*>(f.image->data),
                                 size_t(f.image->bytes_per_line) / sizeof(uint32_t));
    }
    Put(f);
    return FrameResult::Shown;
}

struct X11WindowOutput {
    X11Frames frames;
    std::unique_ptr<QSocketNotifier> events;
};

void X11WindowOutputDeleter::operator()(X11WindowOutput* output) const {
    output->events.reset();
    CloseFrames(output->frames);
    XCloseDisplay(output->frames.display);
    delete output;
}

namespace {

// Takes the confirmations of the puts; the connection asks for no other events.
void TakeEvents(X11WindowOutput& output) {
    while (XPending(output.frames.display) > 0) {
        XEvent event;
        XNextEvent(output.frames.display, &event);
        TakeFrameCompletion(output.frames, event);
    }
}

} // namespace

X11WindowOutputPtr OpenX11WindowOutput(unsigned long window, PresentReport* report) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    KeepXErrors();
    LastXError() = 0;
    XWindowAttributes attributes;
    X11WindowOutputPtr output(new X11WindowOutput);
    output->frames.display = display;
    std::string why;
    if (XGetWindowAttributes(display, Window(window), &attributes) == 0 || LastXError() != 0 ||
        !OpenFrames(output->frames, display, Window(window), attributes.visual, attributes.depth,
                    &why)) {
        return nullptr;
    }
    output->frames.report = report;
    X11WindowOutput* open = output.get();
    open->events =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(open->events.get(), &QSocketNotifier::activated,
                     [open] { TakeEvents(*open); });
    return output;
}

FrameResult ShowOnX11Window(X11WindowOutput& output, const EmulatedSurface& surface, bool again) {
    TakeEvents(output);
    return ShowFrame(output.frames, surface, again);
}
