/*
 * Runs window tests against one process-wide recorder. Windows made here send their messages to a
 * procedure that logs each one, then lets the test's hook answer it or falls back to default
 * processing. Since the log and the hook outlive a test, set-up and tear-down both reset state,
 * and tear-down also destroys windows and drains the queue.
 */
#include "tests/platform_qt/platform_fixture.h"

#include "platform/clock_testing.h"
#include "platform/core/window_record.h"
#include "platform/message_loop.h"
#include "platform/timer.h"
#include "tests/support/test_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Registered during static initialization, so it is in place before the tests run; the framework
// takes ownership and deletes the object.
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new TestApplication("platform_qt_test"));

} // namespace

Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

std::vector<Received> Recorder::Only(UINT message) const {
    std::vector<Received> result;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(result),
                 [message](const Received& r) { return r.message == message; });
    return result;
}

std::vector<UINT> Recorder::Numbers(std::initializer_list<UINT> among) const {
    std::vector<UINT> result;
    for (const Received& r : messages) {
        // Keeps arrival order and repeats, so a test can compare whole sequences.
        if (std::find(among.begin(), among.end(), r.message) != among.end()) {
            result.push_back(r.message);
        }
    }
    return result;
}

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorder& recorder = TheRecorder();
    // Logged before the hook is asked, so a message the test refuses is still recorded.
    recorder.messages.push_back({window, message, wParam, lParam, GetCurrentTime()});
    LRESULT answer = 0;
    if (recorder.respond && recorder.respond(window, message, wParam, lParam, &answer)) {
        return answer;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void RegisterTestClass() {
    static bool registered = false;
    // A failed registration leaves the flag false, and the next window tries again.
    if (!registered) {
        WNDCLASS c{};
        c.lpfnWndProc = RecordingProc;
        c.lpszClassName = "PlimoraTest";
        registered = RegisterClass(&c) != 0;
    }
}

HWND MakeWindow(DWORD style, DWORD exStyle, int width, int height) {
    RegisterTestClass();
    return CreateWindowEx(exStyle, "PlimoraTest", "", style, 0, 0, width, height, nullptr, nullptr,
                          nullptr, nullptr);
}

HWND MakeFullScreenWindow() {
    return MakeWindow(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, GetSystemMetrics(SM_CXSCREEN),
                      GetSystemMetrics(SM_CYSCREEN));
}

QWidget* WidgetOfWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? static_cast<QWidget*>(record->host) : nullptr;
}

void PlatformTest::SetUp() {
    UseVirtualClock(true);
    TheRecorder().Clear();
    TheRecorder().respond = nullptr;
}

void PlatformTest::TearDown() {
    // The hook may capture a finished test's locals, so it goes before DestroyWindow sends more
    // messages.
    TheRecorder().respond = nullptr;
    std::vector<HWND> windows;
    // Handles are gathered first, so no window is destroyed during the walk; children go with
    // their parents.
    ForEachWindowRecord([&](WindowRecord& r) {
        if (r.parent == nullptr) {
            windows.push_back(r.handle);
        }
    });
    for (HWND window : windows) {
        DestroyWindow(window);
    }
    // Whatever the test left queued (its quit message too) does not reach the next one.
    DeliverPostedMessages();
    if (QuitMessagePending(nullptr)) {
        MSG m;
        GetMessage(&m, nullptr, 0, 0);
    }
    QApplication::processEvents();
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Checked after `done`, so a condition already true succeeds even with a limit of 0.
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        DeliverPostedMessages();
    }
    return true;
}
