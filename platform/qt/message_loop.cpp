// The posted-message queue on Qt's event loop, sending, the quit message, the message
// loop and the modal loops of dialogs and message boxes.

#include "platform/message_loop.h"

#include "platform/clock_testing.h"
#include "platform/core/input_routing.h"
#include "platform/core/window_record.h"
#include "platform/cursor.h"
#include "platform/hook.h"
#include "platform/messages.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

struct QueuedMessage {
    MSG message;
    std::string characters; // a key press's text, for TranslateMessage
    // Input from the windowing system, which goes where the routing rule says when it is
    // taken; a posted message goes to the window it was posted to.
    bool input = false;
    // The key as Qt gave it, for a control that Qt draws and edits itself.
    std::shared_ptr<const QKeyEvent> key;
};

struct TimerTick {
    HWND window;
    UINT id;
};

struct MessageQueue {
    std::deque<QueuedMessage> posted;
    bool quitPending = false;
    int quitCode = 0;
    std::deque<TimerTick> ticks;
    // The key press most recently taken, and its characters.
    MSG lastKey{};
    std::string lastKeyCharacters;
    // The key message (press or release) most recently taken, as Qt gave it.
    MSG lastKeyInput{};
    std::shared_ptr<const QKeyEvent> lastKeyEvent;
    std::vector<HWND> modalStack;
};

MessageQueue& Queue() {
    static MessageQueue queue;
    return queue;
}

MSG Stamp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{window, message, wParam, lParam, GetCurrentTime(), {0, 0}};
    GetCursorPos(&m.pt);
    return m;
}

void Wake() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
}

bool IsKeyPress(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool SameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
           a.lParam == b.lParam && a.time == b.time;
}

// The widget that Qt draws and edits itself (a dialog or one of its controls), which a
// key routed to it is delivered to as Qt's own key event; null for windows whose
// procedure takes key messages (the hosts of the program's windows).
QWidget* NativeControlOf(HWND window) {
    QWidget* widget = WidgetOf(window);
    return widget != nullptr && qobject_cast<HostWindow*>(widget) == nullptr ? widget : nullptr;
}

// Hands a key to a control as Qt's key event, as Qt hands it the keys that it receives
// itself: the application's filters see it (the message-filter hook among them, in
// place of the modal loop), the dialog's own key handling, then the control and its
// parents until one takes it.
void DeliverKey(QWidget* widget, const QKeyEvent& key) {
    std::unique_ptr<QKeyEvent> event(key.clone());
    QCoreApplication::sendEvent(widget, event.get());
    // Keys move the focus within Qt's widgets (Tab, a mnemonic): the layer follows.
    if (QWidget* focus = widget->window()->focusWidget()) {
        if (HWND handle = HandleOf(focus)) {
            SetKeyboardFocus(handle);
        }
    }
}

// Whether the message is a key taken for a control that Qt edits itself, which gets it
// as Qt's key event.
bool KeyForNativeControl(const MSG& message) {
    const MessageQueue& queue = Queue();
    return queue.lastKeyEvent && SameMessage(message, queue.lastKeyInput) &&
           NativeControlOf(message.hwnd) != nullptr;
}

} // namespace

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
               const std::string& characters) {
    Queue().posted.push_back({Stamp(window, message, wParam, lParam), characters, true, nullptr});
    Wake();
}

void PostKeyInput(HWND window, const QKeyEvent* event, UINT message, WPARAM wParam, LPARAM lParam,
                  const std::string& characters) {
    std::shared_ptr<const QKeyEvent> key(event->clone());
    Queue().posted.push_back(
        {Stamp(window, message, wParam, lParam), characters, true, std::move(key)});
    Wake();
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && FindWindowRecord(window) == nullptr) {
        return 0;
    }
    Queue().posted.push_back({Stamp(window, message, wParam, lParam), {}, false, nullptr});
    Wake();
    return 1;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->procedure == nullptr) {
        return 0;
    }
    WNDPROC procedure = record->procedure;
    return procedure(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    Queue().quitPending = true;
    Queue().quitCode = exitCode;
    Wake();
}

void QueueTimerTick(HWND window, UINT id) {
    auto& ticks = Queue().ticks;
    // At most one tick of a timer waits: a slow procedure gets fewer ticks, not a pile.
    for (const TimerTick& tick : ticks) {
        if (tick.window == window && tick.id == id) {
            return;
        }
    }
    ticks.push_back({window, id});
    Wake();
}

void DropTimerTicks(HWND window, UINT id) {
    auto& ticks = Queue().ticks;
    ticks.erase(
        std::remove_if(ticks.begin(), ticks.end(),
                       [&](const TimerTick& t) { return t.window == window && t.id == id; }),
        ticks.end());
}

bool TakeMessage(MSG* message) {
    MessageQueue& queue = Queue();
    while (!queue.posted.empty()) {
        QueuedMessage taken = std::move(queue.posted.front());
        queue.posted.pop_front();
        *message = taken.message;
        if (taken.input) {
            message->hwnd = InputTarget(message->hwnd, message->message);
            if (message->hwnd == nullptr) {
                continue; // input for a window that refuses it
            }
        }
        if (IsKeyPress(message->message)) {
            queue.lastKey = *message;
            queue.lastKeyCharacters = std::move(taken.characters);
        }
        if (taken.key) {
            queue.lastKeyInput = *message;
            queue.lastKeyEvent = std::move(taken.key);
        }
        return true;
    }
    if (queue.quitPending) {
        queue.quitPending = false;
        *message = Stamp(nullptr, WM_QUIT, WPARAM(queue.quitCode), 0);
        return true;
    }
    if (!queue.ticks.empty()) {
        TimerTick tick = queue.ticks.front();
        queue.ticks.pop_front();
        *message = Stamp(tick.window, WM_TIMER, tick.id, 0);
        return true;
    }
    return false;
}

void WaitForEvents() {
    EnsureApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void HandlePendingEvents() {
    EnsureApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL GetMessage(MSG* message, HWND, UINT, UINT) {
    EnsureApplication();
    while (!TakeMessage(message)) {
        WaitForEvents();
    }
    return message->message == WM_QUIT ? 0 : 1;
}

BOOL TranslateMessage(const MSG* message) {
    MessageQueue& queue = Queue();
    if (message == nullptr || !IsKeyPress(message->message) ||
        !SameMessage(*message, queue.lastKey) || queue.lastKeyCharacters.empty()) {
        return 0;
    }
    if (KeyForNativeControl(*message)) {
        // A control of Qt's takes the characters with the key event itself.
        queue.lastKeyCharacters.clear();
        return 1;
    }
    UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The characters go in front of what was queued after the key, as they follow it.
    std::string characters = std::move(queue.lastKeyCharacters);
    queue.lastKeyCharacters.clear();
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        MSG m = *message;
        m.message = charMessage;
        m.wParam = static_cast<unsigned char>(*it);
        queue.posted.push_front({m, {}, false, nullptr}); // with the key's window
    }
    return 1;
}

LRESULT DispatchMessage(const MSG* message) {
    if (message == nullptr || message->hwnd == nullptr) {
        return 0;
    }
    if (KeyForNativeControl(*message)) {
        MessageQueue& queue = Queue();
        std::shared_ptr<const QKeyEvent> key = std::move(queue.lastKeyEvent);
        queue.lastKeyEvent.reset();
        DeliverKey(NativeControlOf(message->hwnd), *key);
        return 0;
    }
    return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

int DeliverPostedMessages() {
    HandlePendingEvents();
    int count = 0;
    MSG m;
    for (;;) {
        MessageQueue& queue = Queue();
        if (queue.posted.empty() && queue.quitPending) {
            break; // the quit message stays for GetMessage
        }
        if (!TakeMessage(&m)) {
            break;
        }
        if (m.message == WM_QUIT) {
            // Reached past input that was dropped as it was taken: it stays for GetMessage.
            PostQuitMessage(int(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++count;
    }
    return count;
}

bool QuitMessagePending(int* exitCode) {
    if (exitCode != nullptr) {
        *exitCode = Queue().quitCode;
    }
    return Queue().quitPending;
}

HWND TopModal() {
    auto& stack = Queue().modalStack;
    return stack.empty() ? nullptr : stack.back();
}

void RunModalLoop(HWND modal, int filterCode) {
    auto& stack = Queue().modalStack;
    stack.push_back(modal);
    for (;;) {
        WindowRecord* record = FindWindowRecord(modal);
        if (record == nullptr || record->modalEnded) {
            break;
        }
        MSG m;
        if (!TakeMessage(&m)) {
            WaitForEvents();
            continue;
        }
        if (m.message == WM_QUIT) {
            // The quit message ends every modal loop on its way out to the main loop.
            PostQuitMessage(int(m.wParam));
            break;
        }
        // A key for a control of Qt's meets the hook as Qt's key event, when it is
        // delivered.
        if (!KeyForNativeControl(m) && CallMessageFilter(filterCode, &m)) {
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    stack.erase(std::find(stack.begin(), stack.end(), modal));
}
