// The host widget's input: each Qt event of the keyboard, the mouse, activation and the
// window manager's close becomes one message for the window's procedure.

#include "platform/qt/host_window.h"

#include "platform/core/window_system.h"
#include "platform/messages.h"
#include "platform/qt/output_views.h"
#include "platform/qt/qt_platform.h"
#include "platform/secret.h"
#include "platform/window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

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
        KeyCharacters(event->text(), &characters);
    }
    PostKeyInput(window_, event, KeyMessageOf(event, release), VirtualKeyOf(event),
                 KeyLParam(event, release), characters);
    WipeSecret(characters); // the queue has its own copy
    event->accept();
}

void HostWindow::keyPressEvent(QKeyEvent* event) {
    Key(event, false);
}
void HostWindow::keyReleaseEvent(QKeyEvent* event) {
    Key(event, true);
}

LPARAM HostWindow::ClientPoint(const QPointF& position, QPoint source) const {
    double ratio = devicePixelRatioF();
    auto x = static_cast<int16_t>(std::lround(position.x() * ratio) + source.x());
    auto y = static_cast<int16_t>(std::lround(position.y() * ratio) + source.y());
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
    Move(event, source_);
}

void HostWindow::Move(QMouseEvent* event, QPoint source) {
    SendSetCursor(WM_MOUSEMOVE);
    PostInput(window_, WM_MOUSEMOVE, MouseKeys(event), ClientPoint(event->position(), source));
    event->accept();
}

void HostWindow::Button(QMouseEvent* event, bool release, bool doubleClick, QPoint source) {
    struct ButtonRow {
        Qt::MouseButton button;
        MouseButton core;
    };
    static constexpr ButtonRow kButtons[] = {
        {Qt::LeftButton, MouseButton::Left},
        {Qt::RightButton, MouseButton::Right},
        {Qt::MiddleButton, MouseButton::Middle},
    };
    // Whether a second press is a double-click is the window manager's (the class style).
    const ButtonEvent kind = release       ? ButtonEvent::Release
                             : doubleClick ? ButtonEvent::DoublePress
                                           : ButtonEvent::Press;
    for (const ButtonRow& row : kButtons) {
        if (row.button != event->button()) {
            continue;
        }
        const UINT message = ButtonMessage(window_, row.core, kind);
        if (!release) {
            SendSetCursor(message);
        }
        PostInput(window_, message, MouseKeys(event), ClientPoint(event->position(), source));
    }
    event->accept();
}

void HostWindow::mousePressEvent(QMouseEvent* event) {
    Button(event, false, false, source_);
}
void HostWindow::mouseReleaseEvent(QMouseEvent* event) {
    Button(event, true, false, source_);
}
void HostWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    Button(event, false, true, source_);
}

bool HostWindow::PartInput(QEvent* event, QPoint source) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        Key(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyRelease);
        return true;
    case QEvent::MouseMove:
        Move(static_cast<QMouseEvent*>(event), source);
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        Button(static_cast<QMouseEvent*>(event), event->type() == QEvent::MouseButtonRelease,
               event->type() == QEvent::MouseButtonDblClick, source);
        return true;
    case QEvent::Enter:
        SendSetCursor(WM_MOUSEMOVE);
        return true;
    default:
        return false;
    }
}

void HostWindow::ShareCursor() {
    if (frames_) {
        frames_->ShareCursor(cursor());
    }
    for (OutputView* view : views_) {
        view->setCursor(cursor());
        if (view->gl) {
            view->gl->setCursor(cursor());
        }
    }
}

void HostWindow::enterEvent(QEnterEvent*) {
    SendSetCursor(WM_MOUSEMOVE);
    ShowCursorOnEnter(this);
}

// The window manager decides what a new size means (an ordinary top-level window's
// surface takes it, black again, and the procedure gets WM_SIZE).
void HostWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    NativeResized(window_, ToDevice(event->size().width()), ToDevice(event->size().height()));
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close is the system command; the window goes only if its
    // procedure lets the default processing destroy it.
    event->ignore();
    SendMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}
