#include "platform/core/display_driver.h"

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

// The row padding of a plain image: rows of whole 32-bit words, whatever the pixel's size.
constexpr int kRowPad = 32;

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

// Puts the image's rows `runs` on the window, the same rows of it; the last put of a
// shared image asks for the word that it is done. Returns the bytes of the rows put.
uint64_t PutRows(X11Frames& f, const std::vector<RowRun>& runs) {
    const auto width = unsigned(f.image->width);
    uint64_t bytes = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int top = runs[i].first;
        const auto rows = unsigned(runs[i].end - runs[i].first);
        if (f.imageShared) {
            XShmPutImage(f.display, f.window, f.gc, f.image, 0, top, 0, top, width, rows,
                         i + 1 == runs.size() ? True : False);
        } else {
            XPutImage(f.display, f.window, f.gc, f.image, 0, top, 0, top, width, rows);
        }
        bytes += uint64_t(f.image->bytes_per_line) * rows;
    }
    if (f.imageShared && !runs.empty()) {
        f.putPending = true;
        f.refreshesPending = 0;
    }
    return bytes;
}

void Put(X11Frames& f) {
    const uint64_t bytes = PutRows(f, {RowRun{0, f.image->height}});
    XFlush(f.display);
    if (f.report != nullptr) {
        f.report->Count(bytes);
    }
}

// Whether the window is still there, asked with the display held for this connection
// alone: until XUngrabServer no other program can take it away.
bool WindowThere(X11Frames& f) {
    XWindowAttributes attributes;
    LastXError() = 0;
    return XGetWindowAttributes(f.display, f.window, &attributes) != 0 && LastXError() == 0;
}

// Whether a context of no window (surfaceless, or a pbuffer) has a software renderer,
// asked once: the window's would be one too.
bool WindowlessRendererIsSoftware() {
    static const bool software = [] { return GivenX11().windowlessGlIsSoftware(); }();
    return software;
}

// PLIMORA_PRESENTER: the graphics processor on the window where the setting chooses it
// and a context for the window's visual can be made; the processor's frames otherwise.
// The window may go at any moment (its program ends), and Mesa's software renderer does
// not survive its window going while it makes the window's surface. So auto decides on a
// context of no window first, and a software renderer there (the usual case where there
// is no graphics processor) never sees the window; otherwise the display is held for
// this connection alone meanwhile, and a window already gone gets no presenter. (That
// narrows the rest to a program whose connection ends in those few milliseconds: the
// server destroys such a program's windows whatever grab another holds.) Returns whether
// the window is there.
bool OpenChosenPresenter(X11Frames& f) {
    const PresenterSetting setting = PresenterSettingOfEnvironment();
    if (setting == PresenterSetting::Cpu ||
        (setting == PresenterSetting::Auto && WindowlessRendererIsSoftware())) {
        return true;
    }
    XGrabServer(f.display);
    if (!WindowThere(f)) {
        XUngrabServer(f.display);
        XFlush(f.display);
        return false;
    }
    // auto refuses a software renderer before building anything on it.
    std::string reason, note;
    bool software = false;
    f.gl = GivenX11().openGl(f.display, f.window, XVisualIDFromVisual(f.visual),
                             setting == PresenterSetting::Gpu, &software, &reason);
    if (ChoosePresenter(setting, f.gl != nullptr || software, software, &note) ==
        PresenterKind::Cpu) {
        f.gl.reset(); // its window's surface goes while the window is sure to be there
    }
    XUngrabServer(f.display);
    XFlush(f.display);
    if (!note.empty()) {
        std::fprintf(stderr, "%s (%s)\n", note.c_str(), reason.c_str());
    }
    return true;
}

// The visual as the frames' rule sees it.
VisualFacts FactsOf(Display* display, const Visual* visual, int depth) {
    VisualFacts facts;
    const int visualClass = visual->c_class;
    facts.visualClass = visualClass >= StaticGray && visualClass <= DirectColor
                            ? VisualClass(visualClass - StaticGray)
                            : VisualClass::StaticGrey;
    facts.depth = depth;
    facts.colourEntries = visual->map_entries;
    int formats = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
        for (int i = 0; i < formats; ++i) {
            if (list[i].depth == depth) {
                facts.bitsPerPixel = list[i].bits_per_pixel;
            }
        }
        XFree(list);
    }
    return facts;
}

// The codes on the screen as they are: the colours that changed stored in the window's
// table, the rows that changed copied into the image and put, once the last put is done.
FrameResult ShowCodes(X11Frames& f, const EmulatedSurface& surface, bool again) {
    uint64_t bytes = StoreChangedColours(f.colours, f.display);
    bool put = false;
    if (!f.putPending || ++f.refreshesPending >= MostRefreshesPending) {
        const bool stale =
            !f.colours.codesKnown || surface.Generation() != f.colours.codesGeneration;
        if (stale) {
            CopyChangedCodes(f.colours, surface, f.image);
        }
        if (again || stale) {
            bytes += PutRows(f, again ? std::vector<RowRun>{RowRun{0, f.image->height}}
                                      : f.colours.runs);
            put = true;
        }
    }
    if (bytes > 0) {
        XFlush(f.display);
        if (f.report != nullptr) {
            f.report->SetPresenter("palette");
            f.report->Count(bytes);
        }
    }
    // An exposure is answered only by the codes put again.
    return put || (bytes > 0 && !again) ? FrameResult::Shown : FrameResult::NotShown;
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

namespace {

X11Given& Given() {
    static X11Given given;
    return given;
}

} // namespace

void GiveX11(X11Given given) {
    Given() = std::move(given);
}

const X11Given& GivenX11() {
    return Given();
}

void KeepXErrors() {
    XSetErrorHandler(KeepXError);
}

int& LastXError() {
    return lastXError;
}

// What puts images on the window: its graphics context, and the display's shared-memory
// images where it has them, with the event that says one was taken.
static void OpenImageDrawing(X11Frames& f, Display* display, Window window) {
    f.gc = XCreateGC(display, window, 0, nullptr);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    f.sharedMemory = XShmQueryVersion(display, &major, &minor, &pixmaps) != False;
    f.completionEvent = f.sharedMemory ? XShmGetEventBase(display) + ShmCompletion : -1;
}

// TrueColor visuals of 32 bits per pixel, which is what every display of today gives,
// and 8-bit PseudoColor ones, whose colour table is the emulated palette itself
// (FrameFormOfVisual). Of TrueColor, the common layout (8 bits of red, green and blue from
// the top, in this processor's byte order) takes the display's own table, which the
// fastest conversion needs; any other takes one of its own.
bool OpenFrames(X11Frames& f, Display* display, Window window, const XWindowAttributes& attributes,
                bool keepColoursInstalled, bool* gone, std::string* why) {
    Visual* visual = attributes.visual;
    f.display = display;
    f.window = window;
    f.visual = visual;
    f.depth = attributes.depth;
    *gone = false;
    f.form = FrameFormOfVisual(FactsOf(display, visual, attributes.depth), why);
    if (f.form == FrameForm::Refused) {
        return false;
    }
    if (f.form == FrameForm::Codes) {
        if (!OpenColourTable(f.colours, display, window, visual, attributes.colormap,
                             keepColoursInstalled)) {
            *why = "a colour table that the display gives no program";
            return false;
        }
        OpenImageDrawing(f, display, window);
        return true;
    }
    const bool swap =
        (ImageByteOrder(display) == LSBFirst) != (std::endian::native == std::endian::little);
    const auto red = uint32_t(visual->red_mask), green = uint32_t(visual->green_mask),
               blue = uint32_t(visual->blue_mask);
    if (!swap && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) {
        f.presenter = std::make_unique<FrameConverter>(BuildColourTable);
    } else {
        f.presenter = std::make_unique<FrameConverter>(
            [=](const std::array<Rgb, 256>& colours, ColourTable* table) {
                BuildMaskedColourTable(colours, red, green, blue, swap, table);
            });
    }
    OpenImageDrawing(f, display, window);
    *gone = !OpenChosenPresenter(f);
    return true;
}

void CloseFrames(X11Frames& f) {
    f.gl.reset();
    CloseColourTable(f.colours, f.display);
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
    ForgetCodes(f.colours);
    if (width <= 0 || height <= 0) {
        return true; // nothing to show
    }
    if (f.sharedMemory && MakeSharedImage(f, width, height)) {
        return true;
    }
    f.sharedMemory = false;
    f.image = XCreateImage(f.display, f.visual, unsigned(f.depth), ZPixmap, 0, nullptr,
                           unsigned(width), unsigned(height), kRowPad, 0);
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
    if (TakeColourTableEvent(f.colours, f.display, event)) {
        return true;
    }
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
    if (f.form == FrameForm::Codes) {
        return ShowCodes(f, surface, again);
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
    std::unique_ptr<X11Watch> events;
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

X11WindowOutputPtr OpenX11WindowOutput(unsigned long window, FrameCounter* report,
                                       bool coversScreen) {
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
    bool gone = false;
    if (XGetWindowAttributes(display, Window(window), &attributes) == 0 || LastXError() != 0 ||
        !OpenFrames(output->frames, display, Window(window), attributes, coversScreen, &gone,
                    &why)) {
        return nullptr;
    }
    if (gone) {
        // The lock makes the window again, and its frames start anew on it.
        std::fprintf(stderr, "the window 0x%lx went away as its frames started\n", window);
        return nullptr;
    }
    // The only events of the window that this connection hears of: its colour table's.
    XSelectInput(display, Window(window), ColourTableEvents(output->frames.colours));
    output->frames.report = report;
    X11WindowOutput* open = output.get();
    open->events = GivenX11().watchSocket(ConnectionNumber(display), [open] { TakeEvents(*open); });
    return output;
}

FrameResult ShowOnX11Window(X11WindowOutput& output, const EmulatedSurface& surface, bool again) {
    TakeEvents(output);
    const FrameResult result = ShowFrame(output.frames, surface, again);
    if (result == FrameResult::Shown) {
        X11DrawingFrameShown();
    }
    return result;
}
