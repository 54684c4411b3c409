// A build without the X11 driver (PLIMORA_X11=OFF): the program runs on Qt alone. There
// is no other program's window to draw into, no lock over the display beyond Qt's own
// grabs, and the frames go through Qt's backing store, as on Wayland.

#include "platform/host_window.h"
#include "platform/qt/covering_window.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"
#include "platform/qt/x11_driver.h"
#include "platform/qt/x11_lock.h"
#include "platform/resource_tables.h"

#include <QIcon>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

BOOL HostWindowInEnvironment() {
    const char* text = std::getenv("XSCREENSAVER_WINDOW");
    return text != nullptr && text[0] != '\0' ? 1 : 0;
}

HWND OpenHostWindow(const char*) {
    std::fprintf(stderr,
                 "%s: this build of the program draws into no other program's window (it was "
                 "built without X11)\n",
                 ProgramResources().facts.programName);
    return nullptr;
}

void GiveX11Services() {}

void PresentInHostWindow(HWND) {}
void CloseHostWindow(HWND) {}

struct X11WindowOutput {};
void X11WindowOutputDeleter::operator()(X11WindowOutput* output) const {
    delete output;
}
X11WindowOutputPtr OpenX11WindowOutput(unsigned long, FrameCounter*, bool) {
    return nullptr;
}
FrameResult ShowOnX11Window(X11WindowOutput&, const EmulatedSurface&, bool) {
    return FrameResult::NotShown;
}

bool X11ShowsPictures() {
    return false;
}
bool ShowPictureOnX11Window(unsigned long, const uint32_t*, int, int, size_t) {
    return false;
}

QSize X11RootWindowSize() {
    return QSize();
}

bool LockingDisplay() {
    return false;
}
bool PartOfLock(HWND window) {
    return WaylandLockOpen() && CoveringOwner(window) != nullptr;
}
QIcon LockIcon(HWND) {
    return QIcon();
}
void StartLock(HWND) {}
void StopLock(HWND) {}
void LockPlaced(HWND) {}
