// Shared pieces of the platform tests: the application, a window procedure that
// records what it gets, and windows made with it.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class QWidget;

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

// Every message that reached RecordingProc, in order. A test may give an answer of its
// own for a message (`respond`), otherwise the message gets default processing.
struct Recorder {
    std::vector<Received> messages;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> respond;
    std::vector<Received> Only(UINT message) const;
    std::vector<UINT> Numbers(std::initializer_list<UINT> among) const;
    void Clear() { messages.clear(); }
};
Recorder& TheRecorder();

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A class "PlimoraTest" with RecordingProc and no cursor, registered once.
void RegisterTestClass();
HWND MakeWindow(DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0, int width = 320,
                int height = 200);
HWND MakeFullScreenWindow();
QWidget* WidgetOfWindow(HWND window);

// Each test starts on the virtual clock with an empty recorder, and destroys its windows.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Handles windowing events and the queue until `done` or the time runs out (real ms).
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 2000);
