// Window records with their widgets, showing, enabling, activation and focus,
// rectangles, metrics.

#include "platform/window.h"

#include "platform/core/emulated_display.h"
#include "platform/core/input_routing.h"
#include "platform/core/window_classes.h"
#include "platform/core/window_record.h"
#include "platform/cursor.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_lock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

const char* const kHandleProperty = "plimora.hwnd";

uint64_t nextZOrder = 0;

// A rectangle in Qt's global coordinates, in screen coordinates.
RECT ToRect(const QRect& logical) {
    QPoint topLeft = ScreenFromGlobal(logical.topLeft());
    QPoint bottomRight =
        ScreenFromGlobal(logical.topLeft() + QPoint(logical.width(), logical.height()));
    RECT r;
    r.left = int16_t(topLeft.x());
    r.top = int16_t(topLeft.y());
    r.right = int16_t(bottomRight.x());
    r.bottom = int16_t(bottomRight.y());
    return r;
}

} // namespace

// ---- widgets and handles ----

double DeviceRatio() {
    EnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

int ToDevice(double logical) {
    return int(std::lround(logical * DeviceRatio()));
}
double FromDevice(int device) {
    return device / DeviceRatio();
}

QWidget* WidgetOf(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? static_cast<QWidget*>(record->host) : nullptr;
}

void TieWidget(QWidget* widget, HWND window) {
    widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(window)));
}

HWND HandleOf(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        QVariant v = widget->property(kHandleProperty);
        if (v.isValid()) {
            HWND window = reinterpret_cast<HWND>(v.value<quintptr>());
            return FindWindowRecord(window) != nullptr ? window : nullptr;
        }
    }
    return nullptr;
}

HWND TopLevelOf(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    while (record != nullptr && record->parent != nullptr) {
        window = record->parent;
        record = FindWindowRecord(window);
    }
    return record != nullptr ? window : nullptr;
}

void RaiseZOrder(WindowRecord& record) {
    record.zOrder = ++nextZOrder;
}

void FollowQtFocus() {
    static bool following = false;
    if (following || qApp == nullptr) {
        return;
    }
    following = true;
    // The user moves the focus too (a click into a field): the layer's focus follows Qt's.
    // Qt also puts its focus into a window that refuses input, when it activates one (the
    // saver window made again under the prompt): the layer's focus stays where it was, as
    // no disabled window takes the focus, and the keys go on reaching the prompt's field.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (HWND window = HandleOf(now); window != nullptr && TakesInput(window)) {
            SetKeyboardFocus(window);
        }
    });
}

// ---- creation and destruction ----

namespace {

// The widget that hosts a window of this program, placed and styled as created.
void MakeHostWidget(WindowRecord& record, const WindowClass& windowClass, DWORD exStyle, int x,
                    int y, int width, int height, bool placedByWindowManager) {
    const HWND window = record.handle;
    const DWORD style = record.style;
    const bool child = (style & WS_CHILD) != 0;
    auto* host = new HostWindow(window, child ? WidgetOf(record.parent) : nullptr);
    record.host = host;
    Qt::WindowFlags flags = child ? Qt::Widget : Qt::Window;
    if (!child && (style & WS_POPUP) != 0) {
        flags |= Qt::FramelessWindowHint;
    }
    if ((exStyle & WS_EX_TOPMOST) != 0) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    // A top-level pop-up over the whole primary screen covers the screen; it may reach
    // over the other screens too. A top-level window is placed in screen coordinates, a
    // child in its parent's client area.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    host->SetCoversScreen(!child && (style & WS_POPUP) != 0 && x <= 0 && y <= 0 &&
                          x + width >= screenWidth && y + height >= screenHeight);
    // On an X server the covering window is the saver's lock: no window manager may
    // minimise, move, resize, close it or send it to another desktop.
    if (host->CoversScreen() && LockingDisplay()) {
        flags |= Qt::X11BypassWindowManagerHint;
    }
    host->setWindowFlags(flags);
    host->setWindowTitle(FromAnsi(record.title));
    QPoint position =
        child ? QPoint(int(FromDevice(x)), int(FromDevice(y))) : GlobalFromScreen(x, y);
    const int logicalWidth = int(std::ceil(FromDevice(width)));
    const int logicalHeight = int(std::ceil(FromDevice(height)));
    if (placedByWindowManager) {
        host->resize(logicalWidth, logicalHeight);
    } else {
        host->setGeometry(position.x(), position.y(), logicalWidth, logicalHeight);
    }
    host->setEnabled(record.enabled);
    if (windowClass.attributes.hIcon != nullptr) {
        host->setWindowIcon(QIcon(IconPixmap(windowClass.attributes.hIcon)));
    }
    // A class without a cursor shows none over its windows until the procedure sets one.
    if (windowClass.attributes.hCursor == nullptr) {
        host->setCursor(Qt::BlankCursor);
    }
}

} // namespace

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
    EnsureApplication();
    FollowQtFocus();
    WindowClass* windowClass = FindClass(className);
    bool child = (style & WS_CHILD) != 0;
    WindowRecord* parentRecord = child ? FindWindowRecord(parent) : nullptr;
    if (windowClass == nullptr || (child && parentRecord == nullptr)) {
        return nullptr;
    }
    // A child of another program's window has no widget: that window shows its surface,
    // and its input belongs to that program.
    const bool inForeign = parentRecord != nullptr && parentRecord->foreign;
    // An ordinary top-level window at the default position is placed by the window
    // manager, as a window of any other program is.
    const bool placedByWindowManager =
        x == CW_USEDEFAULT && !child && (style & WS_POPUP) == 0 && !inForeign;
    if (x == CW_USEDEFAULT) {
        x = y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = ToDevice(640);
        height = ToDevice(480);
    }
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);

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
        MakeHostWidget(record, *windowClass, exStyle, x, y, width, height, placedByWindowManager);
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

bool DrawnIntoForeignWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    WindowRecord* parent = record != nullptr ? FindWindowRecord(record->parent) : nullptr;
    return parent != nullptr && parent->foreign;
}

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
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);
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

BOOL DestroyWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->destroying) {
        return 0;
    }
    record->destroying = true;
    if (auto* host = qobject_cast<HostWindow*>(static_cast<QWidget*>(record->host))) {
        host->ReleaseInput();
    }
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
    if (record->foreign) {
        CloseHostWindow(window);
    }
    WindowRecord* parent = FindWindowRecord(record->parent);
    // A child's widget goes with its parent's, unless only the child is destroyed.
    if (parent == nullptr || !parent->destroying) {
        RetireWidget(static_cast<QWidget*>(record->host));
    }
    DestroyWindowRecord(window);
    return 1;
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
        PresentInHostWindow(window);
        return wasVisible;
    }
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return wasVisible;
    }
    if (!show) {
        widget->hide();
    } else if (auto* host = qobject_cast<HostWindow*>(widget)) {
        RaiseZOrder(*record);
        if (host->isWindow()) {
            // A window shown is the active one, with the focus, at once: keys taken from
            // the queue go to it before the windowing system confirms.
            SetActiveTopLevel(window);
            SetKeyboardFocus(window);
        }
        host->ShowHosted();
    } else {
        RaiseZOrder(*record);
        widget->show();
        if (widget->isWindow()) {
            widget->raise();
            widget->activateWindow();
        }
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && record->visible ? 1 : 0;
}

namespace {

std::unordered_map<HWND, QPointer<QWidget>>& SavedFocus() {
    static std::unordered_map<HWND, QPointer<QWidget>> saved;
    return saved;
}

} // namespace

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
    if (!on) {
        FocusLeavesDisabled(window);
    }
    if (QWidget* widget = WidgetOf(window)) {
        // Disabling a window takes the focus out of it; a dialog gets it back where it
        // was when it is enabled again (after a dialog of its own has ended).
        if (!on && widget->isWindow()) {
            SavedFocus()[window] = widget->focusWidget();
        }
        // A disabled control is drawn greyed. A disabled top-level window (the owner of
        // a modal dialog) keeps its look: the layer refuses its input instead (mouse
        // input to it is dropped as it is taken from the queue, and the modal dialog
        // blocks Qt's own controls in it).
        if (!widget->isWindow()) {
            widget->setEnabled(on);
        }
        // Where the lock does not hold the pointer for the saver (no X server), a modal
        // dialog over a covering window takes its own clicks: the pointer grab waits.
        if (auto* host = qobject_cast<HostWindow*>(widget);
            host != nullptr && host->CoversScreen() && !LockingDisplay()) {
            if (on) {
                host->GrabInput();
            } else {
                host->releaseMouse();
            }
        }
        if (on && widget->isWindow()) {
            auto saved = SavedFocus().find(window);
            if (saved != SavedFocus().end()) {
                QPointer<QWidget> focus = saved->second;
                SavedFocus().erase(saved);
                if (focus && focus->isEnabled() && focus->window() == widget) {
                    focus->setFocus(Qt::OtherFocusReason);
                    if (HWND handle = HandleOf(focus)) {
                        SetKeyboardFocus(handle);
                    }
                }
            }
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
    if (letGo != 0) {
        return;
    }
    // The procedure refused to look inactive: take the activation back, unless a modal
    // window of the program now stands above this one.
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return;
    }
    QTimer::singleShot(0, widget, [window] {
        WindowRecord* r = FindWindowRecord(window);
        QWidget* w = WidgetOf(window);
        HWND top = TopModal();
        if (r == nullptr || w == nullptr || !r->enabled || !w->isVisible() ||
            (top != nullptr && top != window) || QApplication::activeWindow() == w) {
            return;
        }
        w->raise();
        w->activateWindow();
    });
}

void ActivateWindowOf(HWND window) {
    QWidget* widget = WidgetOf(TopLevelOf(window));
    if (widget != nullptr && widget->isVisible()) {
        widget->raise();
        widget->activateWindow();
    }
}

HWND GetActiveWindow() {
    EnsureApplication();
    if (HWND active = HandleOf(QApplication::activeWindow())) {
        return TopLevelOf(active);
    }
    return ActiveTopLevel();
}

HWND SetActiveWindow(HWND window) {
    HWND previous = GetActiveWindow();
    ActivateWindowOf(window);
    return previous;
}

HWND GetFocus() {
    EnsureApplication();
    if (HWND focus = HandleOf(QApplication::focusWidget())) {
        return focus;
    }
    // Before the windowing system has activated a dialog, its focus is where it was put.
    if (HWND top = TopModal()) {
        WindowRecord* record = FindWindowRecord(top);
        if (record != nullptr && record->pendingFocus != nullptr) {
            return record->pendingFocus;
        }
        QWidget* widget = WidgetOf(top);
        if (widget != nullptr && widget->focusWidget() != nullptr) {
            return HandleOf(widget->focusWidget());
        }
    }
    return nullptr;
}

HWND SetFocus(HWND window) {
    HWND previous = GetFocus();
    WindowRecord* record = FindWindowRecord(window);
    QWidget* widget = WidgetOf(window);
    if (record == nullptr || widget == nullptr) {
        return previous;
    }
    SetKeyboardFocus(window);
    HWND top = TopLevelOf(window);
    WindowRecord* topRecord = FindWindowRecord(top);
    if (topRecord != nullptr && (topRecord->initialising || !topRecord->visible)) {
        topRecord->pendingFocus = window; // applied when the dialog is shown
        return previous;
    }
    if (widget->isWindow()) {
        widget->activateWindow();
    }
    widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

// ---- rectangles ----

void GetWindowRect(HWND window, RECT* rect) {
    if (rect == nullptr) {
        return;
    }
    *rect = RECT{0, 0, 0, 0};
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return;
    }
    if (widget->isWindow()) {
        *rect = ToRect(widget->frameGeometry());
    } else {
        *rect = ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    }
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return 0;
    }
    QSize size(int(FromDevice(width)), int(FromDevice(height)));
    if (widget->isWindow()) {
        QPoint position = GlobalFromScreen(x, y);
        // The rectangle is the outer one: the client keeps what the frame leaves.
        QSize frameExtra = widget->frameGeometry().size() - widget->geometry().size();
        QSize client = (size - frameExtra).expandedTo(QSize(0, 0));
        widget->move(position);
        if (widget->minimumSize() == widget->maximumSize()) {
            widget->setFixedSize(client); // a modal frame: fixed for the user, not the program
        } else {
            widget->resize(client);
        }
        LockPlaced(window);
    } else {
        widget->setGeometry(QRect(QPoint(int(FromDevice(x)), int(FromDevice(y))), size));
    }
    return 1;
}

// ---- metrics ----

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return ToDevice(PrimaryScreenGeometry().width());
    case SM_CYSCREEN:
        return ToDevice(PrimaryScreenGeometry().height());
    case SM_XVIRTUALSCREEN:
        return ScreenFromGlobal(DesktopGeometry().topLeft()).x();
    case SM_YVIRTUALSCREEN:
        return ScreenFromGlobal(DesktopGeometry().topLeft()).y();
    case SM_CXVIRTUALSCREEN:
        return ToDevice(DesktopGeometry().width());
    case SM_CYVIRTUALSCREEN:
        return ToDevice(DesktopGeometry().height());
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
    if (record == nullptr || (flags & 0x0400) != 0 || item != SC_CLOSE) {
        return -1; // only the Close command, by command, is kept
    }
    int previous = record->closeGrayed ? int(MF_GRAYED) : int(MF_ENABLED);
    record->closeGrayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    if (QWidget* widget = WidgetOf(window); widget != nullptr && PartOfLock(window)) {
        widget->update(); // the layer draws its Close box
    } else if (widget != nullptr) {
        bool visible = widget->isVisible();
        widget->setWindowFlag(Qt::WindowCloseButtonHint, !record->closeGrayed);
        if (visible) {
            widget->show(); // changing the flags hides a shown window
        }
    }
    return previous;
}
