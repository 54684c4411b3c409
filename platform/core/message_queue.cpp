// The posted-message queue, sending, the quit message, the message loop and the modal
// loops of dialogs and message boxes. The driver beneath (core/loop_driver.h) only waits
// for the windowing system's events and hands native keys to its own controls; which
// message comes next, and where it goes, is decided here.

#include "platform/core/message_queue.h"

#include "platform/clock_testing.h"
#include "platform/core/clock.h"
#include "platform/core/hook_chain.h"
#include "platform/core/input_routing.h"
#include "platform/core/loop_driver.h"
#include "platform/core/window_record.h"
#include "platform/hook.h"
#include "platform/messages.h"
#include "platform/secret.h"
#include "platform/timer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <thread>
#include <vector>

namespace {

LoopDriver driver;

// Every message that the queue keeps is wiped as it goes, whatever message it is: a
// key's may be one typed into the password prompt, and the storage that a deque or a
// string gives back keeps its bytes. A message stays in its slot until it goes, never
// moved out (a move would leave its characters behind in a string that reads empty), so
// empty characters have never held any.
struct QueuedMessage {
    QueuedMessage(const MSG& m, const std::string& text, bool fromInput,
                  std::shared_ptr<const void> key)
        : message(m), characters(text), input(fromInput), nativeKey(std::move(key)) {}
    QueuedMessage(const QueuedMessage&) = delete;
    QueuedMessage& operator=(const QueuedMessage&) = delete;
    ~QueuedMessage() {
        WipeSecret(&message, sizeof message);
        if (!characters.empty()) {
            WipeSecret(characters);
        }
    }

    MSG message;
    std::string characters; // a key press's text, for TranslateMessage
    // Input from the windowing system, which goes where the routing rule says when it is
    // taken; a posted message goes to the window it was posted to.
    bool input = false;
    // The key as the windowing system gave it, for a control that the toolkit edits.
    std::shared_ptr<const void> nativeKey;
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
    // The key press most recently taken, and its characters, until TranslateMessage has
    // used them.
    MSG lastKey{};
    std::string lastKeyCharacters;
    // Where the pointer was when the driver was last asked (for an input message, or one
    // that the program posted).
    POINT lastCursor{0, 0};
    // The key message (press or release) most recently taken that came with a native
    // event, and that event, until the key has been dispatched.
    MSG lastKeyInput{};
    std::shared_ptr<const void> lastNativeKey;
    std::vector<HWND> modalStack;
};

MessageQueue& Queue() {
    static MessageQueue queue;
    return queue;
}

// A message with its time and the pointer's position. Asking the driver where the pointer
// is may be a round trip to the windowing system, so a timer's tick, which falls due many
// times a second whatever the user does, takes the position known last (`Known`); input
// and what the program posts ask anew (`Asked`).
enum class Pointer { Asked, Known };
MSG Stamp(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Pointer pointer) {
    MSG m{window, message, wParam, lParam, GetCurrentTime(), Queue().lastCursor};
    if (pointer == Pointer::Asked && driver.cursorPosition != nullptr) {
        driver.cursorPosition(&m.pt);
        Queue().lastCursor = m.pt;
    }
    return m;
}

void Wake() {
    if (driver.wake != nullptr) {
        driver.wake();
    }
}

// Handles the windowing system's pending events, then queues the timer ticks due by now.
void HandlePendingEvents() {
    if (driver.handleEvents != nullptr) {
        driver.handleEvents(0);
    }
    QueueDueTimerTicks();
}

// Waits for the windowing system's events, no longer than until the next timer on the
// real clock, then queues the ticks due by now. False when nothing can ever arrive: no
// driver to wait on, and no timer on the real clock to wait for.
bool WaitForEvents() {
    const int64_t untilTimer = MsUntilNextRealTimer();
    if (driver.handleEvents != nullptr) {
        driver.handleEvents(int(std::min<int64_t>(untilTimer, INT_MAX)));
    } else if (untilTimer < 0) {
        return false;
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(untilTimer));
    }
    QueueDueTimerTicks();
    return true;
}

bool IsKeyPress(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool SameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
           a.lParam == b.lParam && a.time == b.time;
}

// Whether the message is a key taken for a control that the toolkit edits itself, which
// gets it as the native key event it came as.
bool KeyForNativeControl(const MSG& message) {
    const MessageQueue& queue = Queue();
    return queue.lastNativeKey && SameMessage(message, queue.lastKeyInput) &&
           driver.takesNativeKeys != nullptr && driver.takesNativeKeys(message.hwnd);
}

// The key press last taken has been translated (its characters are in the queue), or
// another comes in its place. Characters come only from a slot and go only through a
// wipe, so empty ones are clean, and so is a key whose message is none.
void ForgetLastKey() {
    MessageQueue& queue = Queue();
    if (!queue.lastKeyCharacters.empty()) {
        WipeSecret(queue.lastKeyCharacters);
    }
    if (queue.lastKey.message != 0) {
        WipeSecret(&queue.lastKey, sizeof queue.lastKey);
    }
}

// The key input last taken has been dispatched: its native event is no longer needed.
void ForgetLastKeyInput() {
    MessageQueue& queue = Queue();
    queue.lastNativeKey.reset();
    WipeSecret(&queue.lastKeyInput, sizeof queue.lastKeyInput);
}

} // namespace

void InstallLoopDriver(const LoopDriver& replacement) {
    driver = replacement;
}

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
               const std::string& characters, std::shared_ptr<const void> nativeKey) {
    Queue().posted.emplace_back(Stamp(window, message, wParam, lParam, Pointer::Asked), characters,
                                true, std::move(nativeKey));
    Wake();
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && FindWindowRecord(window) == nullptr) {
        return 0;
    }
    Queue().posted.emplace_back(Stamp(window, message, wParam, lParam, Pointer::Asked),
                                std::string(), false, nullptr);
    Wake();
    return 1;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->procedure == nullptr) {
        return 0;
    }
    // Copied out: the procedure may destroy the record.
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
        QueuedMessage& taken = queue.posted.front();
        *message = taken.message;
        if (taken.input) {
            message->hwnd = InputTarget(message->hwnd, message->message);
            if (message->hwnd == nullptr) {
                queue.posted.pop_front();
                continue; // input for a window that refuses it
            }
        }
        if (IsKeyPress(message->message)) {
            ForgetLastKey(); // a key that was never translated
            queue.lastKey = *message;
            // The wiped, empty string goes to the slot in exchange.
            queue.lastKeyCharacters.swap(taken.characters);
        }
        if (taken.nativeKey) {
            queue.lastKeyInput = *message;
            queue.lastNativeKey = std::move(taken.nativeKey);
        }
        queue.posted.pop_front();
        return true;
    }
    if (queue.quitPending) {
        queue.quitPending = false;
        *message = Stamp(nullptr, WM_QUIT, WPARAM(queue.quitCode), 0, Pointer::Asked);
        return true;
    }
    if (!queue.ticks.empty()) {
        TimerTick tick = queue.ticks.front();
        queue.ticks.pop_front();
        *message = Stamp(tick.window, WM_TIMER, tick.id, 0, Pointer::Known);
        return true;
    }
    return false;
}

BOOL GetMessage(MSG* message, HWND, UINT, UINT) {
    while (!TakeMessage(message)) {
        if (!WaitForEvents()) {
            // Nothing can ever arrive: the loop ends as at a quit message, rather than
            // waiting for ever.
            *message = Stamp(nullptr, WM_QUIT, 0, 0, Pointer::Asked);
            break;
        }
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
        // A control of the toolkit's takes the characters with the key event itself.
        ForgetLastKey();
        return 1;
    }
    UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The characters go in front of what was queued after the key, as they follow it.
    // Each is made in its slot, so that no other copy of it is left to wipe.
    for (auto it = queue.lastKeyCharacters.rbegin(); it != queue.lastKeyCharacters.rend(); ++it) {
        MSG& m = queue.posted.emplace_front(*message, std::string(), false, nullptr).message;
        m.message = charMessage; // with the key's window
        m.wParam = static_cast<unsigned char>(*it);
    }
    ForgetLastKey();
    return 1;
}

LRESULT DispatchMessage(const MSG* message) {
    if (message == nullptr || message->hwnd == nullptr) {
        return 0;
    }
    if (KeyForNativeControl(*message)) {
        // Delivered once: the event leaves the queue's keeping as it goes.
        std::shared_ptr<const void> key = std::move(Queue().lastNativeKey);
        ForgetLastKeyInput();
        driver.deliverNativeKey(message->hwnd, key.get());
        return 0;
    }
    if (Queue().lastNativeKey && SameMessage(*message, Queue().lastKeyInput)) {
        ForgetLastKeyInput(); // the key goes as a message: its native event is not needed
    }
    return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

int DeliverPostedMessages() {
    HandlePendingEvents();
    int count = 0;
    MSG m{};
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
    WipeSecret(&m, sizeof m); // the loop's copy of the last message, a key's perhaps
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
    MSG m{};
    for (;;) {
        WindowRecord* record = FindWindowRecord(modal);
        if (record == nullptr || record->modalEnded) {
            break;
        }
        if (!TakeMessage(&m)) {
            if (!WaitForEvents()) {
                break; // nothing can ever arrive that would end it
            }
            continue;
        }
        if (m.message == WM_QUIT) {
            // The quit message ends every modal loop on its way out to the main loop.
            PostQuitMessage(int(m.wParam));
            break;
        }
        // A key for a control of the toolkit's meets the hook as the native key event,
        // when it is delivered.
        if (!KeyForNativeControl(m) && CallMessageFilter(filterCode, &m)) {
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    WipeSecret(&m, sizeof m); // the loop's copy of the last message, a key's perhaps
    stack.erase(std::find(stack.begin(), stack.end(), modal));
}
