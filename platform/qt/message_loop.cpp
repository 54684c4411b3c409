// The Qt driver's part in the message queue (platform/core/loop_driver.h): waiting for
// Qt's events, waking that wait, and keys for the controls that Qt edits itself.

#include "platform/core/loop_driver.h"

#include "platform/core/window_system.h"
#include "platform/cursor.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/secret.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

void HandleEvents(int timeoutMs) {
    EnsureApplication();
    if (timeoutMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // The wait ends at the first event; a timer of its own makes one when the time is
        // up.
        QTimer limit;
        if (timeoutMs > 0) {
            limit.setTimerType(Qt::PreciseTimer);
            limit.setSingleShot(true);
            limit.start(timeoutMs);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Qt is done with every event it had: the widgets of windows destroyed meanwhile go.
    DeleteRetiredWidgets();
}

void Wake() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
}

// The widget that Qt draws and edits itself (a dialog or one of its controls), which a
// key routed to it is delivered to as Qt's own key event; null for windows whose
// procedure takes key messages (the hosts of the program's windows).
QWidget* NativeControlOf(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && qobject_cast<HostWindow*>(widget) == nullptr ? widget : nullptr;
}

bool TakesNativeKeys(HWND window) {
    return NativeControlOf(window) != nullptr;
}

// Hands a key to a control as Qt's key event, as Qt hands it the keys that it receives
// itself: the application's filters see it (the message-filter hook among them, in
// place of the modal loop), the dialog's own key handling, then the control and its
// parents until one takes it.
void DeliverKey(HWND window, const void* key) {
    QWidget* widget = NativeControlOf(window);
    if (widget == nullptr || key == nullptr) {
        return;
    }
    std::unique_ptr<QKeyEvent> event(static_cast<const QKeyEvent*>(key)->clone());
    QCoreApplication::sendEvent(widget, event.get());
    // Keys move the focus within Qt's widgets (Tab, a mnemonic): the layer follows.
    if (QWidget* focus = widget->window()->focusWidget()) {
        if (HWND handle = HandleOf(focus)) {
            SetKeyboardFocus(handle);
        }
    }
}

} // namespace

void WipeKeyText(QString& text) {
    // A string whose characters another copy shares would be copied by data(), not
    // wiped; one of Qt's constants has no storage of its own.
    if (!text.isEmpty() && text.isDetached()) {
        WipeSecret(text.data(), sizeof(QChar) * size_t(text.size()));
        text.resize(0); // its storage, wiped, stays with it until it goes
    } else {
        text.clear();
    }
}

void PostKeyInput(HWND window, const QKeyEvent* event, UINT message, WPARAM wParam, LPARAM lParam,
                  const std::string& characters) {
    // The queue's copy of the event keeps the key's text until the key has been used;
    // as the copy goes, so do the characters, where nothing else holds them by then.
    std::shared_ptr<const QKeyEvent> key(event->clone(), [](const QKeyEvent* copy) {
        QString text = copy->text();
        delete copy;
        WipeKeyText(text);
    });
    PostInput(window, message, wParam, lParam, characters, std::move(key));
}

void InstallQtLoopDriver() {
    LoopDriver driver;
    driver.handleEvents = &HandleEvents;
    driver.wake = &Wake;
    driver.takesNativeKeys = &TakesNativeKeys;
    driver.deliverNativeKey = &DeliverKey;
    driver.cursorPosition = &GetCursorPos;
    InstallLoopDriver(driver);
}
