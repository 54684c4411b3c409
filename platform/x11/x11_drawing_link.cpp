// The drawing process of a locker on an X server. The locker holds the grabs, so the X
// server reports this process's input to the locker alone; the locker passes it down the
// link (platform/locker_link.h) as the server reported it, and here each key is read in
// the server's own keyboard mapping (XLookupString on the toolkit's connection) and
// handed up as the toolkit's input would come. Once a second the locker hears that the
// drawing is alive; it hears once that its first frame is on the screen. A locker that
// is gone leaves nothing to draw for: the process ends.

#include "platform/locker_link.h"
#include "platform/secret.h"
#include "platform/x11/x11_driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kAliveEveryMs = 1000;
// Keysyms of the Unicode range carry their code point.
constexpr unsigned long kUnicodeKeysyms = 0x01000000;

HWND linkedSaver = nullptr;
bool shownTold = false;
// While what came before the lock started is read: the pointer's moves then (the saver's
// own nudge of the cursor as it starts among them) are no movement over the saver, as
// no window of the saver's was there to be moved over.
bool beforeTheLock = false;

[[noreturn]] void LockerGone() {
    std::_Exit(1);
}

void Forward(const LockerMessage& message) {
    const X11Given& given = GivenX11();
    auto* display = static_cast<Display*>(given.display());
    if (display == nullptr || linkedSaver == nullptr ||
        (beforeTheLock && message.kind == LockerKind::Motion)) {
        return;
    }
    if (message.kind == LockerKind::Key && given.forwardKey) {
        XKeyEvent key{};
        key.type = message.press ? KeyPress : KeyRelease;
        key.display = display;
        key.root = DefaultRootWindow(display);
        key.keycode = message.code;
        key.state = message.state;
        key.time = message.time;
        key.same_screen = True;
        char text[8] = {};
        KeySym symbol = NoSymbol;
        const int count = XLookupString(&key, text, sizeof text, &symbol, nullptr);
        unsigned character = 0;
        if (count == 1) {
            character = (unsigned char)text[0]; // Latin-1, as XLookupString gives it
        } else if ((symbol & 0xFF000000UL) == kUnicodeKeysyms) {
            character = unsigned(symbol - kUnicodeKeysyms);
        }
        given.forwardKey(linkedSaver, message.press != 0, symbol, character, message.state,
                         message.code, message.time);
        // Each of them says which key was typed, into the prompt too.
        WipeSecret(&key, sizeof key);
        WipeSecret(text, sizeof text);
        WipeSecret(&symbol, sizeof symbol);
        WipeSecret(&character, sizeof character);
    } else if ((message.kind == LockerKind::Motion || message.kind == LockerKind::Button) &&
               given.forwardPointer) {
        given.forwardPointer(linkedSaver, message.kind == LockerKind::Motion ? 0 : message.code,
                             message.press != 0, message.x, message.y, message.state);
    }
}

} // namespace

void X11StartDrawingLink(HWND saver) {
    linkedSaver = saver;
    static std::unique_ptr<X11Watch> watch;
    static std::unique_ptr<X11Timer> alive;
    if (watch != nullptr) {
        return;
    }
    SetLockerInputSink(&Forward);
    beforeTheLock = true;
    if (!ReadFromLocker()) {
        LockerGone();
    }
    beforeTheLock = false;
    const X11Given& given = GivenX11();
    watch = given.watchSocket(LockerSocket(), [] {
        if (!ReadFromLocker()) {
            LockerGone();
        }
    });
    alive = given.timer(kAliveEveryMs, false, false, [] {
        if (!TellLocker(LockerKind::Alive)) {
            LockerGone();
        }
    });
    alive->Start();
    TellLocker(LockerKind::Alive);
}

void X11DrawingFrameShown() {
    if (!shownTold && DrawingForLocker()) {
        shownTold = true;
        TellLocker(LockerKind::Shown);
    }
}
