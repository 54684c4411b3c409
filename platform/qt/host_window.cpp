#include "platform/qt/host_window.h"

#include "platform/core/emulated_display.h"
#include "platform/core/window_record.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_lock.h"
#include "platform/window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

bool SurfacePresenter::Stale(const EmulatedSurface& surface) const {
    return !haveFrame_ || surface.Generation() != surfaceGeneration_ ||
           EmulatedDisplay::ColourGeneration() != colourGeneration_ || surface.Width() != width_ ||
           surface.Height() != height_;
}

void SurfacePresenter::ConvertInto(const EmulatedSurface& surface, uint32_t* pixels,
                                   size_t rowPixels) {
    const uint64_t colours = EmulatedDisplay::ColourGeneration();
    if (!haveTable_ || colours != colourGeneration_) {
        build_(EmulatedDisplay::Colours(), &table_);
        haveTable_ = true;
    }
    const size_t width = size_t(surface.Width()), height = size_t(surface.Height());
    const uint8_t* codes = surface.Codes().data();
    if (pixels != nullptr && rowPixels == width) {
        ConvertCodesToPixels(codes, width * height, table_, pixels);
    } else if (pixels != nullptr) {
        for (size_t y = 0; y < height; ++y) {
            ConvertCodesToPixels(codes + y * width, width, table_, pixels + y * rowPixels);
        }
    }
    haveFrame_ = true;
    width_ = surface.Width();
    height_ = surface.Height();
    surfaceGeneration_ = surface.Generation();
    colourGeneration_ = colours;
    ++framesConverted_;
}

const QImage& SurfacePresenter::Frame(const EmulatedSurface& surface, double deviceRatio) {
    if (!Stale(surface)) {
        return frame_;
    }
    if (frame_.width() != surface.Width() || frame_.height() != surface.Height()) {
        frame_ = QImage(surface.Width(), surface.Height(), QImage::Format_RGB32);
    }
    frame_.setDevicePixelRatio(deviceRatio);
    // QImage rows are 32-bit aligned, so a frame of 32-bit pixels has no padding.
    ConvertInto(surface, frame_.isNull() ? nullptr : reinterpret_cast<uint32_t*>(frame_.bits()),
                size_t(surface.Width()));
    return frame_;
}

int RefreshIntervalMs() {
    QScreen* screen = QGuiApplication::primaryScreen();
    double rate = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return std::max(1, int(std::floor(1000.0 / rate)));
}

HostWindow::HostWindow(HWND window, QWidget* parent) : QWidget(parent), window_(window) {
    TieWidget(this, window);
    setMouseTracking(true); // every movement over the window, not only while dragging
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Frames are checked once per refresh of the display, and painted only on change.
    refresh_.setTimerType(Qt::PreciseTimer);
    refresh_.setInterval(RefreshIntervalMs());
    connect(&refresh_, &QTimer::timeout, this, &HostWindow::CheckForNewFrame);
}

void HostWindow::ShowHosted() {
    if (coversScreen_ && LockingDisplay()) {
        // On an X server the covering window is the lock's: past the window manager, at
        // the desktop's rectangle, which the lock keeps it at.
        show();
        raise();
        activateWindow();
    } else if (coversScreen_) {
        // A window over one screen is full-screen on it. A window that reaches over
        // further screens keeps its rectangle, frameless and top-most as it was made: a
        // full-screen window would cover only one of them.
        QRect primary = PrimaryScreenGeometry();
        if (primary.contains(geometry())) {
            setGeometry(primary);
            showFullScreen();
        } else {
            show();
        }
        raise();
        activateWindow();
    } else {
        show();
    }
    // The background is erased as the window becomes visible, before any message of the
    // loop (a drawing tick among them) can reach it: the windowing system's first
    // exposure may come later, and must not wipe what was drawn meanwhile.
    EraseBackgroundOnce(window_);
    WindowRecord* record = FindWindowRecord(window_);
    if (record != nullptr && record->surface) {
        refresh_.start();
    }
}

void HostWindow::GrabInput() {
    if (!coversScreen_ || !isVisible()) {
        return;
    }
    if (LockingDisplay()) {
        StartLock(window_); // grabs, and keeps the grabs for as long as the window lives
    } else {
        grabKeyboard();
        grabMouse();
    }
}

void HostWindow::ReleaseInput() {
    StopLock(window_);
    releaseKeyboard();
    releaseMouse();
}

void HostWindow::Remake() {
    // Qt's record of the old window goes with it; showing the widget makes a new one. The
    // activation that Qt moves meanwhile is no user's doing: the procedure is not told.
    remaking_ = true;
    hide();
    destroy(true, true);
    show();
    raise();
    activateWindow();
    remaking_ = false;
    exposed_ = false;
    update();
}

void HostWindow::CheckForNewFrame() {
    WindowRecord* record = FindWindowRecord(window_);
    if (record != nullptr && record->surface && presenter_.Stale(*record->surface)) {
        update();
    }
}

void HostWindow::paintEvent(QPaintEvent*) {
    EraseBackgroundOnce(window_);
    // Input is grabbed once the window is on the screen, which a grab needs.
    if (!exposed_) {
        exposed_ = true;
        GrabInput();
    }
    QPainter painter(this);
    WindowRecord* record = FindWindowRecord(window_);
    if (record != nullptr && record->surface) {
        painter.drawImage(QPointF(0, 0), presenter_.Frame(*record->surface, devicePixelRatioF()));
    } else {
        painter.fillRect(rect(), Qt::black);
    }
}

bool HostWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!remaking_) {
            SendActivation(window_, true);
        }
        break;
    case QEvent::WindowDeactivate:
        if (!remaking_) {
            SendActivation(window_, false);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void HostWindow::Key(QKeyEvent* event, bool release) {
    std::string characters;
    if (!release) {
        // The key's text in the ANSI set, for TranslateMessage; characters that the set
        // cannot hold give no character message.
        for (QChar c : event->text()) {
            if (AnsiCanHold(c)) {
                characters += ToAnsi(QString(c));
            }
        }
    }
    PostKeyInput(window_, event, KeyMessageOf(event, release), VirtualKeyOf(event),
                 KeyLParam(event, release), characters);
    event->accept();
}

void HostWindow::keyPressEvent(QKeyEvent* event) {
    Key(event, false);
}
void HostWindow::keyReleaseEvent(QKeyEvent* event) {
    Key(event, true);
}

LPARAM HostWindow::ClientPoint(const QPointF& position) const {
    double ratio = devicePixelRatioF();
    auto x = static_cast<int16_t>(std::lround(position.x() * ratio));
    auto y = static_cast<int16_t>(std::lround(position.y() * ratio));
    return LPARAM(MAKELONG(WORD(x), WORD(y)));
}

WPARAM HostWindow::MouseKeys(const QMouseEvent* event) const {
    WPARAM keys = 0;
    Qt::MouseButtons buttons = event->buttons();
    keys |= buttons.testFlag(Qt::LeftButton) ? MK_LBUTTON : 0;
    keys |= buttons.testFlag(Qt::RightButton) ? MK_RBUTTON : 0;
    keys |= buttons.testFlag(Qt::MiddleButton) ? MK_MBUTTON : 0;
    keys |= event->modifiers().testFlag(Qt::ShiftModifier) ? MK_SHIFT : 0;
    keys |= event->modifiers().testFlag(Qt::ControlModifier) ? MK_CONTROL : 0;
    return keys;
}

void HostWindow::SendSetCursor(UINT mouseMessage) {
    SendMessage(window_, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_),
                LPARAM(MAKELONG(HTCLIENT, WORD(mouseMessage))));
    ApplyCursor(this);
}

void HostWindow::mouseMoveEvent(QMouseEvent* event) {
    SendSetCursor(WM_MOUSEMOVE);
    PostInput(window_, WM_MOUSEMOVE, MouseKeys(event), ClientPoint(event->position()));
    event->accept();
}

void HostWindow::Button(QMouseEvent* event, bool release, bool doubleClick) {
    struct ButtonRow {
        Qt::MouseButton button;
        UINT down, up, dblclk;
    };
    static constexpr ButtonRow kButtons[] = {
        {Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {Qt::RightButton, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    };
    WindowRecord* record = FindWindowRecord(window_);
    bool classTakesDoubleClicks = record != nullptr && (record->classStyle & CS_DBLCLKS) != 0;
    for (const ButtonRow& row : kButtons) {
        if (row.button != event->button()) {
            continue;
        }
        UINT message = release                                 ? row.up
                       : doubleClick && classTakesDoubleClicks ? row.dblclk
                                                               : row.down;
        if (!release) {
            SendSetCursor(message);
        }
        PostInput(window_, message, MouseKeys(event), ClientPoint(event->position()));
    }
    event->accept();
}

void HostWindow::mousePressEvent(QMouseEvent* event) {
    Button(event, false, false);
}
void HostWindow::mouseReleaseEvent(QMouseEvent* event) {
    Button(event, true, false);
}
void HostWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    Button(event, false, true);
}

void HostWindow::enterEvent(QEnterEvent*) {
    SendSetCursor(WM_MOUSEMOVE);
}

// An ordinary top-level window that its user resizes: the surface takes the new size
// (black again) and the procedure gets WM_SIZE. A window that covers the screen keeps
// the size it was made at.
void HostWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isWindow() && !coversScreen_) {
        ResizeSurfaceWindow(window_, ToDevice(event->size().width()),
                            ToDevice(event->size().height()));
    }
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close is the system command; the window goes only if its
    // procedure lets the default processing destroy it.
    event->ignore();
    SendMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}
