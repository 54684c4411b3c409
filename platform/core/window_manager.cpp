// The window manager: creation and destruction, showing and enabling with the saved
// focus, activation and focus, rectangles, the screen's metrics, the order of top-level
// windows and the system menu's Close. The driver makes, shows, places and focuses the
// native windows as it is told here, and reports what the windowing system did.

#include "platform/core/window_manager.h"

#include "platform/core/emulated_display.h"
#include "platform/core/input_routing.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_classes.h"
#include "platform/core/window_driver.h"
#include "platform/core/window_record.h"
#include "platform/gdi.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The size of a window made at the default size, in logical pixels.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
// The largest width or height of a window: the coordinates of the old desktop are 16-bit.
constexpr int kLargestSize = 32767;
// EnableMenuItem's flag that names an item by its position, which is not kept.
constexpr UINT kByPosition = 0x0400;

uint64_t nextZOrder = 0;
// The places of top-most windows start here, above every other window's.
constexpr uint64_t kTopMostBand = uint64_t(1) << 62;
// How far an owner chain is followed; owners are made before what they own, so a chain
// ends long before this, even one changed by hand.
constexpr int kLongestOwnerChain = 64;

bool IsTopLevel(const WindowRecord& record) {
    return record.parent == nullptr;
}

bool IsDialog(const WindowRecord& record) {
    return record.className == kDialogClass || record.className == kMessageBoxClass;
}

// Whether the record has a native window of its own: neither another program's window
// nor one drawn into such a window.
bool HasNativeWindow(const WindowRecord& record) {
    return !record.foreign && !DrawnIntoForeignWindow(record.handle);
}

} // namespace

EnableChange EnableChangeOf(HWND window, bool enabled) {
    EnableChange change;
    change.enabled = enabled;
    const WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return change;
    }
    change.looksIt = !IsTopLevel(*record);
    if (IsTopLevel(*record) && record->coversScreen) {
        change.pointer = enabled ? EnableChange::Pointer::Grabbed : EnableChange::Pointer::Released;
    }
    return change;
}

bool RaisedAsShown(HWND window) {
    const WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && IsTopLevel(*record) && (IsDialog(*record) || record->coversScreen);
}

HWND TopLevelOf(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    while (record != nullptr && record->parent != nullptr) {
        window = record->parent;
        record = FindWindowRecord(window);
    }
    return record != nullptr ? window : nullptr;
}

bool IsTopMost(const WindowRecord& record) {
    const WindowRecord* r = &record;
    for (int depth = 0; r != nullptr && depth < kLongestOwnerChain; ++depth) {
        if ((r->exStyle & WS_EX_TOPMOST) != 0) {
            return true;
        }
        r = FindWindowRecord(r->owner);
    }
    return false;
}

void RaiseZOrder(WindowRecord& record) {
    record.zOrder = ++nextZOrder + (IsTopMost(record) ? kTopMostBand : 0);
}

bool DrawnIntoForeignWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    WindowRecord* parent = record != nullptr ? FindWindowRecord(record->parent) : nullptr;
    return parent != nullptr && parent->foreign;
}

// ---- creation and destruction ----

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
    WindowClass* windowClass = FindClass(className);
    bool child = (style & WS_CHILD) != 0;
    WindowRecord* parentRecord = child ? FindWindowRecord(parent) : nullptr;
    if (windowClass == nullptr || (child && parentRecord == nullptr)) {
        return nullptr;
    }
    // A child of another program's window has no native window: that window shows its
    // surface, and its input belongs to that program.
    const bool inForeign = parentRecord != nullptr && parentRecord->foreign;
    // An ordinary top-level window at the default position is placed by the window
    // manager, as a window of any other program is.
    const bool placedByWindowManager =
        x == CW_USEDEFAULT && !child && (style & WS_POPUP) == 0 && !inForeign;
    if (x == CW_USEDEFAULT) {
        x = y = 0;
    }
    if (width == CW_USEDEFAULT) {
        const double ratio = DriverScreens().deviceRatio;
        width = int(std::lround(kDefaultWidth * ratio));
        height = int(std::lround(kDefaultHeight * ratio));
    }
    width = std::clamp(width, 0, kLargestSize);
    height = std::clamp(height, 0, kLargestSize);

    WindowRecord& record = NewWindowRecord();
    HWND window = record.handle;
    record.procedure = windowClass->attributes.lpfnWndProc;
    record.className = windowClass->name;
    record.classStyle = windowClass->attributes.style;
    record.background = windowClass->attributes.hbrBackground;
    record.instance = instance;
    record.title = windowName != nullptr ? windowName : "";
    record.style = style & ~WS_VISIBLE;
    record.exStyle = exStyle;
    record.enabled = (style & WS_DISABLED) == 0;
    record.clientWidth = int16_t(width);
    record.clientHeight = int16_t(height);
    if (child) {
        record.parent = parent;
    } else {
        record.owner = parent != nullptr ? TopLevelOf(parent) : nullptr;
        RaiseZOrder(record);
    }
    // A top-level window is painted by the emulated display, in device pixels, and so is
    // one drawn into another program's window.
    if (!child || inForeign) {
        record.surface = std::make_unique<EmulatedSurface>(width, height);
    }
    if (!inForeign) {
        // A top-level pop-up over the whole primary screen covers the screen (it may
        // reach over the other screens too): shown full-screen, taking the input.
        const ScreenLayout screens = DriverScreens();
        const bool coversScreen = !child && (style & WS_POPUP) != 0 && x <= 0 && y <= 0 &&
                                  x + width >= screens.primaryWidth &&
                                  y + height >= screens.primaryHeight;
        record.coversScreen = coversScreen;
        DriverMakeWindow(window, windowClass->attributes, x, y, width, height,
                         placedByWindowManager, coversScreen);
    }

    CREATESTRUCT create{param,      instance,   menu,  parent,     int16_t(height), int16_t(width),
                        int16_t(y), int16_t(x), style, windowName, className,       exStyle};
    if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (FindWindowRecord(window) == nullptr) {
        return nullptr; // the procedure destroyed its window while it was being created
    }
    if ((style & WS_VISIBLE) != 0) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

// The window gets WM_DESTROY first, then its children are destroyed, each in the same
// way, in the order they were made; its timers stop, and its record goes last. Windows
// that it owns stay.
BOOL DestroyWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->destroying) {
        return 0;
    }
    record->destroying = true;
    DriverReleaseInput(window);
    SendMessage(window, WM_DESTROY, 0, 0);
    ForEachWindowRecord([window](WindowRecord& other) {
        if (other.parent == window) {
            DestroyWindow(other.handle);
        }
    });
    StopTimersOf(window);
    record = FindWindowRecord(window);
    if (record == nullptr) {
        return 1;
    }
    // A child's native window goes with its parent's, unless only the child is destroyed.
    WindowRecord* parent = FindWindowRecord(record->parent);
    DriverRetireWindow(window, parent != nullptr && parent->destroying);
    DestroyWindowRecord(window);
    return 1;
}

// ---- the background and the size of a surface window ----

void EraseBackground(HWND window) {
    HDC dc = GetDC(window);
    SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(window, dc);
}

void EraseBackgroundOnce(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->erased) {
        return;
    }
    record->erased = true;
    EraseBackground(window);
}

void ResizeSurfaceWindow(HWND window, int width, int height) {
    WindowRecord* record = FindWindowRecord(window);
    width = std::clamp(width, 0, kLargestSize);
    height = std::clamp(height, 0, kLargestSize);
    if (record == nullptr || !record->surface ||
        (width == record->clientWidth && height == record->clientHeight)) {
        return;
    }
    record->clientWidth = int16_t(width);
    record->clientHeight = int16_t(height);
    record->surface->Resize(width, height);
    EraseBackground(window);
    SendMessage(window, WM_SIZE, SIZE_RESTORED, LPARAM(MAKELONG(WORD(width), WORD(height))));
}

void NativeResized(HWND window, int width, int height) {
    WindowRecord* record = FindWindowRecord(window);
    if (record != nullptr && IsTopLevel(*record) && !record->coversScreen) {
        ResizeSurfaceWindow(window, width, height);
    }
}

// ---- showing and enabling ----

BOOL ShowWindow(HWND window, int command) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    BOOL wasVisible = record->visible ? 1 : 0;
    bool show = command != SW_HIDE;
    if (record->initialising) {
        record->showAfterInit = show; // a dialog shows once its WM_INITDIALOG is done
        return wasVisible;
    }
    record->visible = show;
    if (show && DrawnIntoForeignWindow(window)) {
        DriverPresentInHost(window);
        return wasVisible;
    }
    if (!HasNativeWindow(*record)) {
        return wasVisible;
    }
    if (show) {
        RaiseZOrder(*record);
        // A window shown is the active one, with the focus, at once: keys taken from the
        // queue go to it before the windowing system confirms. A dialog becomes active
        // when the windowing system activates it.
        if (IsTopLevel(*record) && !IsDialog(*record)) {
            SetActiveTopLevel(window);
            SetKeyboardFocus(window);
        }
    }
    DriverShowWindow(window, show, show && RaisedAsShown(window));
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && record->visible ? 1 : 0;
}

// Disabling a window takes the focus out of it; a top-level window (the owner of a modal
// dialog) gets it back where it was when it is enabled again, if that window is still
// there, in it, and takes input.
BOOL EnableWindow(HWND window, BOOL enable) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    BOOL wasDisabled = record->enabled ? 0 : 1;
    bool on = enable != 0;
    if (record->enabled == on) {
        return wasDisabled;
    }
    record->enabled = on;
    const bool topLevel = IsTopLevel(*record) && HasNativeWindow(*record);
    if (!on) {
        if (topLevel) {
            record->savedFocus = record->lastFocus;
        }
        FocusLeavesDisabled(window);
    }
    DriverEnableChanged(window, EnableChangeOf(window, on));
    if (on && topLevel && record->savedFocus != nullptr) {
        HWND saved = record->savedFocus;
        record->savedFocus = nullptr;
        if (TakesInput(saved) && TopLevelOf(saved) == window) {
            SetKeyboardFocus(saved);
            DriverFocusWindow(saved, false);
        }
    }
    SendMessage(window, WM_ENABLE, on ? 1 : 0, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && record->enabled ? 1 : 0;
}

// ---- activation and focus ----

void SendActivation(HWND window, bool active) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->destroying) {
        return;
    }
    if (active) {
        SetActiveTopLevel(window);
        RaiseZOrder(*record);
        SendMessage(window, WM_NCACTIVATE, 1, 0);
        SendMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
        return;
    }
    if (ActiveTopLevel() == window) {
        SetActiveTopLevel(nullptr);
    }
    LRESULT letGo = SendMessage(window, WM_NCACTIVATE, 0, 0);
    SendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
    if (letGo == 0 && FindWindowRecord(window) != nullptr) {
        // The procedure refused to look inactive: the activation is taken back.
        DriverRetakeActivation(window);
    }
}

void ApplicationActivated(bool active) {
    ForEachWindowRecord([active](WindowRecord& record) {
        if (IsTopLevel(record) && HasNativeWindow(record) && !record.destroying) {
            SendMessage(record.handle, WM_ACTIVATEAPP, active ? 1 : 0, 0);
        }
    });
}

bool MayTakeActivationBack(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    HWND topModal = TopModal();
    return record != nullptr && !record->destroying && record->enabled &&
           (topModal == nullptr || topModal == window);
}

void ActivateWindowOf(HWND window) {
    if (HWND top = TopLevelOf(window)) {
        DriverActivateWindow(top);
    }
}

HWND GetActiveWindow() {
    return ActiveTopLevel();
}

HWND SetActiveWindow(HWND window) {
    HWND previous = GetActiveWindow();
    ActivateWindowOf(window);
    return previous;
}

HWND GetFocus() {
    return KeyboardFocus();
}

// The focus moves at once; a dialog that is not shown yet (its WM_INITDIALOG running)
// takes the native focus there when it is shown.
HWND SetFocus(HWND window) {
    HWND previous = GetFocus();
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || !HasNativeWindow(*record)) {
        return previous;
    }
    SetKeyboardFocus(window);
    WindowRecord* topRecord = FindWindowRecord(TopLevelOf(window));
    if (topRecord != nullptr && (topRecord->initialising || !topRecord->visible)) {
        topRecord->pendingFocus = window;
        return previous;
    }
    DriverFocusWindow(window, IsTopLevel(*record));
    return previous;
}

void NativeFocusChanged(HWND window) {
    if (window != nullptr && TakesInput(window)) {
        SetKeyboardFocus(window);
    }
}

// ---- rectangles ----

void GetWindowRect(HWND window, RECT* rect) {
    if (rect == nullptr) {
        return;
    }
    if (FindWindowRecord(window) == nullptr || !DriverWindowRect(window, rect)) {
        *rect = RECT{0, 0, 0, 0}; // no window, or none on the screen
    }
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    width = std::clamp(width, 0, kLargestSize);
    height = std::clamp(height, 0, kLargestSize);
    return DriverMoveWindow(window, x, y, width, height) ? 1 : 0;
}

// ---- metrics ----

int GetSystemMetrics(int index) {
    const ScreenLayout screens = DriverScreens();
    switch (index) {
    case SM_CXSCREEN:
        return screens.primaryWidth;
    case SM_CYSCREEN:
        return screens.primaryHeight;
    case SM_XVIRTUALSCREEN:
        return screens.desktopX;
    case SM_YVIRTUALSCREEN:
        return screens.desktopY;
    case SM_CXVIRTUALSCREEN:
        return screens.desktopWidth;
    case SM_CYVIRTUALSCREEN:
        return screens.desktopHeight;
    default:
        return 0; // SM_PENWINDOWS among them: there is no pen extension
    }
}

// ---- the system menu ----

HMENU GetSystemMenu(HWND window, BOOL) {
    return FindWindowRecord(window) != nullptr ? reinterpret_cast<HMENU>(window) : nullptr;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    HWND window = reinterpret_cast<HWND>(menu);
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || (flags & kByPosition) != 0 || item != SC_CLOSE) {
        return -1; // only the Close command, by command, is kept
    }
    int previous = record->closeGrayed ? int(MF_GRAYED) : int(MF_ENABLED);
    record->closeGrayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    DriverCloseGreyingChanged(window);
    return previous;
}
