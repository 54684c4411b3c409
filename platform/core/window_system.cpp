// The read-only window facts and the native object that a driver keeps with a window
// (platform/core/window_system.h); the reports are the window manager's own functions.

#include "platform/core/window_system.h"

#include "platform/core/emulated_display.h"
#include "platform/core/window_manager.h"
#include "platform/core/window_record.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdint>

// Lets a driver work with windows by handle alone, while the window manager's records stay behind
// these functions. A call about one window looks its record up afresh, so a handle with no record
// gives false, null or no effect instead of a stale answer. Facts and lists of handles are copied
// out and do not follow later changes. The few writes going the other way store the driver's
// native object, a reported client size, or a new record for another program's window.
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
    // Worked out at the time of the call, unlike the fields above, which are plain copies of the
    // record.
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

// The pointer is borrowed: the record goes on owning the surface, so the caller must not delete
// it.
const EmulatedSurface* WindowSurface(HWND window) {
    const WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? record->surface.get() : nullptr;
}

std::vector<HWND> TopLevelWindowsBottomUp() {
    std::vector<const WindowRecord*> records;
    ForEachWindowRecord([&](const WindowRecord& record) {
        if (record.parent == nullptr && !record.destroying && !record.foreign) {
            records.push_back(&record);
        }
    });
    // Windows of equal zOrder keep the order in which the records were walked, so the result does
    // not vary between calls on unchanged records.
    std::stable_sort(
        records.begin(), records.end(),
        [](const WindowRecord* a, const WindowRecord* b) { return a->zOrder < b->zOrder; });
    std::vector<HWND> windows;
    for (const WindowRecord* record : records) {
        windows.push_back(record->handle);
    }
    return windows;
}

std::vector<HWND> WindowsInOrderOfMaking() {
    std::vector<HWND> windows;
    // Nothing is sorted here: the promised order of making rests entirely on the order in which
    // ForEachWindowRecord walks.
    ForEachWindowRecord([&](const WindowRecord& record) { windows.push_back(record.handle); });
    return windows;
}

HWND AddForeignWindow(int width, int height, bool visible) {
    WindowRecord& record = NewWindowRecord();
    record.foreign = true;
    record.className = "#host";
    record.visible = visible;
    // Clamped before the narrowing, so that 40000 is kept as 32767 and -5 as 0 instead of wrapping
    // round in 16 bits.
    record.clientWidth = int16_t(std::clamp(width, 0, int(INT16_MAX)));
    record.clientHeight = int16_t(std::clamp(height, 0, int(INT16_MAX)));
    return record.handle;
}

UINT ButtonMessage(HWND window, MouseButton button, ButtonEvent event) {
    struct ButtonRow {
        MouseButton button;
        UINT down, up, doubleClick;
    };
    static constexpr ButtonRow kButtons[] = {
        {MouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {MouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {MouseButton::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    };
    const WindowRecord* record = FindWindowRecord(window);
    // A handle without a record counts as not taking double-clicks, so a DoublePress of the left
    // button then gives WM_LBUTTONDOWN, as it does for a class without CS_DBLCLKS.
    const bool takesDoubleClicks = record != nullptr && (record->classStyle & CS_DBLCLKS) != 0;
    for (const ButtonRow& row : kButtons) {
        if (row.button == button) {
            return event == ButtonEvent::Release                            ? row.up
                   : event == ButtonEvent::DoublePress && takesDoubleClicks ? row.doubleClick
                                                                            : row.down;
        }
    }
    // Reached only for a button value that has no row in the table.
    return 0;
}
