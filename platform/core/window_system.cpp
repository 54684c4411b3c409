// The read-only window facts and the native object that a driver keeps with a window
// (platform/core/window_system.h); the reports are the window manager's own functions.

#include "platform/core/window_system.h"

#include "platform/core/window_manager.h"
#include "platform/core/window_record.h"

bool ReadWindowFacts(HWND window, WindowFacts* facts) {
    const WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || facts == nullptr) {
        return false;
    }
    facts->style = record->style;
    facts->exStyle = record->exStyle;
    facts->title = record->title;
    facts->clientWidth = record->clientWidth;
    facts->clientHeight = record->clientHeight;
    facts->owner = record->owner;
    facts->parent = record->parent;
    facts->id = record->id;
    facts->instance = record->instance;
    facts->enabled = record->enabled;
    facts->visible = record->visible;
    facts->foreign = record->foreign;
    facts->closeGrayed = record->closeGrayed;
    facts->coversScreen = record->coversScreen;
    facts->topMost = IsTopMost(*record);
    return true;
}

bool IsLiveWindow(HWND window) {
    return FindWindowRecord(window) != nullptr;
}

bool IsTopMostWindow(HWND window) {
    const WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && IsTopMost(*record);
}

void SetNativeWindow(HWND window, void* native) {
    if (WindowRecord* record = FindWindowRecord(window)) {
        record->host = native;
    }
}

void* NativeWindowOf(HWND window) {
    const WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? record->host : nullptr;
}

void ReportClientSize(HWND window, int width, int height) {
    if (WindowRecord* record = FindWindowRecord(window)) {
        record->clientWidth = int16_t(width);
        record->clientHeight = int16_t(height);
    }
}
