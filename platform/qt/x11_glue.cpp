// What the Qt driver gives the X11 driver (platform/x11/x11_driver.h): a socket watched and a timer
// run on Qt's event loop, the frames counted, the graphics processor's presenter on an X window;
// and module mode opened with the application's start. Built with the X11 driver only (without it,
// without_x11.cpp).

#include "platform/host_window.h"

#include "platform/core/window_system.h"
#include "platform/qt/covering_window.h"
#include "platform/qt/gl_presenter.h"
#include "platform/qt/host_window.h"
#include "platform/qt/present_report.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"
#include "platform/qt/x11_driver.h"
#include "platform/qt/x11_lock.h"
#include "platform/x11/x11_driver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Owns its notifier, so destroying the watch also ends the calls to the function it was given.
class SocketWatch : public X11Watch {
  public:
    SocketWatch(int socket, std::function<void()> readable)
        : notifier_(socket, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, std::move(readable));
    }
    void SetEnabled(bool enabled) override { notifier_.setEnabled(enabled); }

  private:
    QSocketNotifier notifier_;
};

// A timer that is built stopped: the constructor sets the interval and the single-shot flag, and
// nothing fires before Start or StartIn.
class EventTimer : public X11Timer {
  public:
    EventTimer(int intervalMs, bool precise, bool once, std::function<void()> due) {
        if (precise) {
            timer_.setTimerType(Qt::PreciseTimer);
        }
        timer_.setSingleShot(once);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, std::move(due));
    }
    void Start() override { timer_.start(); }
    // QTimer::start with a number also replaces the stored interval, so a timer built with 1000
    // and started here with 50 waits 50 ms at a later Start() too. On a running timer it begins
    // the wait anew.
    void StartIn(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

// Adapts a WindowGl to the driver's interface and owns it, so the presenter goes when the driver
// lets go of this object.
class WindowGlOutput : public X11Gl {
  public:
    explicit WindowGlOutput(std::unique_ptr<WindowGl> gl) : gl_(std::move(gl)) {}
    bool Present(const EmulatedSurface& surface) override { return gl_->Present(surface); }
    uint64_t BytesSent() const override { return gl_->BytesSent(); }

  private:
    std::unique_ptr<WindowGl> gl_;
};

// Null before the application exists and also when Qt runs on a platform other than X11, where the
// native interface is missing. LockingDisplay relies on both cases.
void* QtX11Display() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? static_cast<void*>(x11->display()) : nullptr;
}

X11Place PlaceOf(const QRect& rect) {
    return X11Place{rect.x(), rect.y(), rect.width(), rect.height()};
}

// The visible dialogs and message boxes of the lock, lowest first.
std::vector<X11LockWindow> LockDialogs(HWND saver) {
    std::vector<X11LockWindow> dialogs;
    for (HWND window : TopLevelWindowsBottomUp()) {
        auto* widget = static_cast<QWidget*>(NativeWindowOf(window));
        // The saver's own window is left out here, as the saverWindow service reports it
        // separately; a window covered for another owner, or with no widget, is skipped too.
        if (window == saver || !IsWindowVisible(window) || widget == nullptr ||
            CoveringOwner(window) != saver) {
            continue;
        }
        // internalWinId gives 0 for a widget that has no native window yet, where winId would
        // create one; so making this list never creates windows.
        if (widget->isVisible() && widget->internalWinId() != 0) {
            dialogs.push_back(X11LockWindow{HandleOf(widget),
                                            (unsigned long)widget->internalWinId(),
                                            PlaceOf(widget->geometry())});
        }
    }
    return dialogs;
}

// The toolkit's keys of the X keyboard's symbols that are no characters (as the X
// server's keyboard names them: the symbols' values are the X protocol's).
struct SymbolKey {
    unsigned long symbol;
    int key;
};
// Digits of the keypad, function keys and Latin-1 symbols are absent because KeyOfSymbol computes
// them. Keypad navigation keys share the key of their main-block twins: 0xff9f and 0xffff both
// give Key_Delete, and only the keypad flag tells them apart.
constexpr SymbolKey kSymbolKeys[] = {
    {0xff08, Qt::Key_Backspace}, {0xff09, Qt::Key_Tab},      {0xfe20, Qt::Key_Backtab},
    {0xff0d, Qt::Key_Return},    {0xff8d, Qt::Key_Enter},    {0xff1b, Qt::Key_Escape},
    {0xffff, Qt::Key_Delete},    {0xff9f, Qt::Key_Delete},   {0xff63, Qt::Key_Insert},
    {0xff9e, Qt::Key_Insert},    {0xff50, Qt::Key_Home},     {0xff95, Qt::Key_Home},
    {0xff57, Qt::Key_End},       {0xff9c, Qt::Key_End},      {0xff51, Qt::Key_Left},
    {0xff96, Qt::Key_Left},      {0xff52, Qt::Key_Up},       {0xff97, Qt::Key_Up},
    {0xff53, Qt::Key_Right},     {0xff98, Qt::Key_Right},    {0xff54, Qt::Key_Down},
    {0xff99, Qt::Key_Down},      {0xff55, Qt::Key_PageUp},   {0xff9a, Qt::Key_PageUp},
    {0xff56, Qt::Key_PageDown},  {0xff9b, Qt::Key_PageDown}, {0xffe1, Qt::Key_Shift},
    {0xffe2, Qt::Key_Shift},     {0xffe3, Qt::Key_Control},  {0xffe4, Qt::Key_Control},
    {0xffe9, Qt::Key_Alt},       {0xffea, Qt::Key_Alt},      {0xffe7, Qt::Key_Meta},
    {0xffe8, Qt::Key_Meta},      {0xffeb, Qt::Key_Super_L},  {0xffec, Qt::Key_Super_R},
    {0xffe5, Qt::Key_CapsLock},  {0xff7f, Qt::Key_NumLock},  {0xff14, Qt::Key_ScrollLock},
    {0xff13, Qt::Key_Pause},     {0xff61, Qt::Key_Print},    {0xff67, Qt::Key_Menu},
    {0xffaa, Qt::Key_Asterisk},  {0xffab, Qt::Key_Plus},     {0xffad, Qt::Key_Minus},
    {0xffae, Qt::Key_Period},    {0xffaf, Qt::Key_Slash},    {0xff80, Qt::Key_Space},
};
// Both ends are inclusive. The function keys begin right after the keypad, at 0xffbe, so no symbol
// falls in both ranges.
constexpr unsigned long kKeypadFirst = 0xff80, kKeypadLast = 0xffbd;
constexpr unsigned long kKeypadDigit0 = 0xffb0, kFunction1 = 0xffbe, kFunction35 = 0xffe0;

// The toolkit's key of an X keyboard symbol, and whether it is the keypad's.
int KeyOfSymbol(unsigned long symbol, bool* keypad) {
    *keypad = symbol >= kKeypadFirst && symbol <= kKeypadLast;
    // The symbol 0xffb5 is 5 above the keypad's zero and gives Key_5, with the keypad flag already
    // set above.
    if (symbol >= kKeypadDigit0 && symbol < kKeypadDigit0 + 10) {
        return Qt::Key_0 + int(symbol - kKeypadDigit0);
    }
    // 0xffbe gives Key_F1 and 0xffe0, which is 34 further, Key_F35; the next symbol, 0xffe1, is a
    // Shift key and is found in the table.
    if (symbol >= kFunction1 && symbol <= kFunction35) {
        return Qt::Key_F1 + int(symbol - kFunction1);
    }
    for (const SymbolKey& row : kSymbolKeys) {
        if (row.symbol == symbol) {
            return row.key;
        }
    }
    // Latin-1 symbols are their characters; the toolkit names letters by their capitals.
    if (symbol >= 0x20 && symbol <= 0xff) {
        // Qt's key codes in this range equal the character codes, so 'a' (0x61) becomes 0x41,
        // which is Key_A. Whether Shift was held is told by the modifiers, not by the key.
        return QChar(char16_t(symbol)).toUpper().unicode();
    }
    // X writes a Unicode character as 0x01000000 plus its code point: 0x010020ac gives 0x20ac, the
    // euro sign.
    if ((symbol & 0xff000000UL) == 0x01000000UL) {
        return int(symbol & 0x00ffffffUL);
    }
    return Qt::Key_unknown;
}

// The X modifiers' state as the toolkit's (Shift, Lock, Control, Mod1 = Alt, Mod4 = Meta).
Qt::KeyboardModifiers ModifiersOf(unsigned state, bool keypad) {
    // A state of 0x05 gives Shift and Control. Lock (0x02) sets nothing, as Qt has no modifier
    // flag for it. The keypad flag comes from the symbol, not from the state.
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, (state & 0x01) != 0);
    modifiers.setFlag(Qt::ControlModifier, (state & 0x04) != 0);
    modifiers.setFlag(Qt::AltModifier, (state & 0x08) != 0);
    modifiers.setFlag(Qt::MetaModifier, (state & 0x40) != 0);
    modifiers.setFlag(Qt::KeypadModifier, keypad);
    return modifiers;
}

// The X buttons held in a state (Button1 to Button3: 0x100, 0x200, 0x400).
Qt::MouseButtons ButtonsOf(unsigned state) {
    // A state of 0x500 gives the left and right buttons. X's numbering puts the middle button
    // second, so the bits are matched one by one.
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, (state & 0x100) != 0);
    buttons.setFlag(Qt::MiddleButton, (state & 0x200) != 0);
    buttons.setFlag(Qt::RightButton, (state & 0x400) != 0);
    return buttons;
}

// Numbers other than 1 to 3 give NoButton, which ForwardPointer takes as the sign to drop the
// event.
Qt::MouseButton ButtonOf(unsigned button) {
    return button == 1   ? Qt::LeftButton
           : button == 2 ? Qt::MiddleButton
           : button == 3 ? Qt::RightButton
                         : Qt::NoButton;
}

// The key that the locker passed down goes where the lock's keyboard grab sends every
// key: to the saver's covering window, whose queue routes it to the focus.
void ForwardKey(HWND saver, bool press, unsigned long symbol, unsigned character, unsigned state,
                unsigned code, unsigned long time) {
    HostWindow* host = CoveringHost(saver);
    if (host == nullptr) {
        return;
    }
    bool keypad = false;
    const int key = KeyOfSymbol(symbol, &keypad);
    // Zero means the key has no character, and 0x7f (Delete) is treated alike, so that the control
    // character is not delivered as typed text.
    QString text =
        character != 0 && character != 0x7f ? QString(QChar(char32_t(character))) : QString();
    {
        // sendEvent delivers before it returns, so the event can live on the stack. The inner
        // block ends it, and with it its share of the text, before WipeKeyText runs.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key,
                        ModifiersOf(state, keypad), quint32(code), quint32(symbol), quint32(state),
                        text);
        event.setTimestamp(quint64(time));
        QCoreApplication::sendEvent(host, &event);
    }
    // The queue's copy of the event shares the text, and wipes it when it goes itself.
    WipeKeyText(text);
}

// The pointer's input goes to the window of the program under it, as the lock's pointer
// grab reports the program's own windows; a release goes where its press went.
void ForwardPointer(HWND saver, unsigned button, bool press, int x, int y, unsigned state) {
    // Kept between calls, so that a release finds the widget of its press. The QPointer turns null
    // if that widget is destroyed in between, and the release then goes to the widget under the
    // pointer.
    static QPointer<QWidget> pressed;
    HostWindow* host = CoveringHost(saver);
    if (host == nullptr) {
        return;
    }
    const QPoint global(x, y);
    QWidget* target = QApplication::widgetAt(global);
    if (button != 0 && !press && pressed != nullptr) {
        target = pressed;
    }
    if (target == nullptr) {
        target = host;
    }
    // Mapped only once the target is settled. A release outside the pressed widget gets a position
    // beyond its edges: with the widget's corner at (100, 100), a release at (90, 120) arrives as
    // (-10, 20).
    const QPointF local = target->mapFromGlobal(QPointF(global));
    const Qt::KeyboardModifiers modifiers = ModifiersOf(state, false);
    // Button 0 stands for a movement. It changes no button, so the state is passed on as it is and
    // the remembered press stays.
    if (button == 0) {
        QMouseEvent event(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, ButtonsOf(state),
                          modifiers);
        QCoreApplication::sendEvent(target, &event);
        return;
    }
    const Qt::MouseButton which = ButtonOf(button);
    if (which == Qt::NoButton) {
        return; // the wheel's steps
    }
    // X reports the state from just before the event: pressing button 1 arrives without 0x100, and
    // releasing it arrives with 0x100 still set. Qt expects the state after the change, so the
    // changed button is put in or taken out here.
    Qt::MouseButtons held = ButtonsOf(state);
    held.setFlag(which, press);
    // Set before the event is sent, because the handler can destroy the widget or run an event
    // loop of its own; the QPointer then already follows the right widget.
    pressed = press ? target : nullptr;
    QMouseEvent event(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                      QPointF(global), which, held, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// Fills the table of functions through which the driver reaches Qt, and hands it over once per
// process. OpenHostWindow and StartLock both call it first, so whichever runs first does the work
// and later calls return at once.
void GiveX11Services() {
    static bool given = false;
    if (given) {
        return;
    }
    given = true;
    X11Given services;
    services.watchSocket = [](int socket, std::function<void()> readable) {
        return std::unique_ptr<X11Watch>(new SocketWatch(socket, std::move(readable)));
    };
    services.timer = [](int intervalMs, bool precise, bool once, std::function<void()> due) {
        return std::unique_ptr<X11Timer>(new EventTimer(intervalMs, precise, once, std::move(due)));
    };
    services.later = [](std::function<void()> work) {
        // A zero delay puts the work off until control is back in the event loop, so it never runs
        // inside the caller. With qApp as context it is dropped if the application goes first.
        QTimer::singleShot(0, qApp, std::move(work));
    };
    services.refreshIntervalMs = &RefreshIntervalMs;
    services.frameCounter = [](const char* presenter) {
        return std::unique_ptr<FrameCounter>(new PresentReport(presenter));
    };
    services.openGl = [](void* display, unsigned long window, unsigned long visualId,
                         bool takeSoftware, bool* software, std::string* why) {
        std::unique_ptr<WindowGl> gl =
            WindowGl::Open(display, window, visualId, takeSoftware, software, why);
        // A failed opening is passed on as null rather than as an empty wrapper, whose Present
        // would call through a null pointer.
        return gl != nullptr ? std::unique_ptr<X11Gl>(new WindowGlOutput(std::move(gl))) : nullptr;
    };
    // The offscreen context is opened just for this answer and released on return. If none can be
    // opened the answer is false, and the reason is dropped.
    services.windowlessGlIsSoftware = [] {
        std::string why;
        const std::unique_ptr<OffscreenGl> gl = OffscreenGl::Open(&why);
        return gl != nullptr && gl->Software();
    };
    services.display = [] { return QtX11Display(); };
    // XWayland names its outputs XWAYLAND0, XWAYLAND1 and so on, so one such name is enough to
    // know it; an empty list of screens answers false.
    services.screensOfXWayland = [] {
        const QList<QScreen*> screens = QGuiApplication::screens();
        return std::any_of(screens.begin(), screens.end(), [](const QScreen* screen) {
            return screen->name().startsWith(QLatin1String("XWAYLAND"));
        });
    };
    services.saverWindow = [](HWND saver, X11LockWindow* window) {
        HostWindow* host = CoveringHost(saver);
        if (host == nullptr) {
            // The caller's structure is left untouched when there is no covering window, so it may
            // be read only after true.
            return false;
        }
        *window = X11LockWindow{saver, (unsigned long)host->winId(), PlaceOf(host->geometry())};
        return true;
    };
    services.lockDialogs = &LockDialogs;
    services.place = [](HWND window, const X11Place& where) {
        if (QWidget* widget = WidgetOf(window)) {
            widget->setGeometry(where.x, where.y, where.width, where.height);
        }
    };
    services.desktop = [] { return PlaceOf(DesktopGeometry()); };
    services.primaryScreen = [](X11Place* screen) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr) {
            *screen = PlaceOf(primary->geometry());
        }
        return primary != nullptr;
    };
    services.toDevice = [](int logical) { return ToDevice(logical); };
    services.grabKeyboard = [](HWND saver) {
        HostWindow* host = CoveringHost(saver);
        // A covering window that already holds the grab is left alone, so the driver can ask for
        // it repeatedly.
        if (host != nullptr && QWidget::keyboardGrabber() != host) {
            host->grabKeyboard();
        }
    };
    services.remake = [](HWND saver) {
        if (HostWindow* host = CoveringHost(saver)) {
            host->Remake();
        }
    };
    services.forwardKey = &ForwardKey;
    services.forwardPointer = &ForwardPointer;
    // The driver takes over the whole table here, so each service has to be set before this call.
    GiveX11(std::move(services));
}

// The services come first, as the driver works through them. The application is handed over as a
// function, which leaves the moment of its making to the driver.
HWND OpenHostWindow(const char* windowId) {
    GiveX11Services();
    return X11OpenHostWindow(windowId, [] { EnsureApplication(); });
}

// Needs a running application. An invalid size (-1 by -1) tells the caller that the platform is
// not X11 or that the size could not be read.
QSize X11RootWindowSize() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    int width = 0, height = 0;
    if (x11 != nullptr && X11RootSize(x11->display(), &width, &height)) {
        return QSize(width, height);
    }
    return QSize();
}

bool LockingDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && QtX11Display() != nullptr;
}

// Having a covering owner is not enough: a lock must also be possible on this X display or be open
// on Wayland.
bool PartOfLock(HWND window) {
    return (LockingDisplay() || WaylandLockOpen()) && CoveringOwner(window) != nullptr;
}

// The windows of a lock borrow the icon of the covering window; without one the icon is null.
QIcon LockIcon(HWND window) {
    QWidget* host = WidgetOf(CoveringOwner(window));
    return host != nullptr ? host->windowIcon() : QIcon();
}

void StartLock(HWND saver) {
    GiveX11Services();
    // Without Qt's xcb platform or a covering window nothing is started, and disabled windows keep
    // their usual handling of input.
    if (!LockingDisplay() || CoveringHost(saver) == nullptr) {
        return;
    }
    // The disabled windows of the lock refuse their input, in place of Qt's modality.
    RefuseDisabledInput();
    X11StartLock(saver);
}

void LockPlaced(HWND window) {
    QWidget* widget = WidgetOf(window);
    // The check for a running lock has to stand: without a lock the saver is null, and a window
    // with no covering owner would then match it, null against null. Child widgets are skipped,
    // since their geometry is relative to their parent and not to the screen.
    if (X11LockSaver() != nullptr && widget != nullptr && widget->isWindow() &&
        CoveringOwner(window) == X11LockSaver()) {
        X11LockPlaced(window, PlaceOf(widget->geometry()));
    }
}

void StopLock(HWND saver) {
    X11StopLock(saver);
}
