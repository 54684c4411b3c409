// Windows by handle, class and title: FindWindow, IsWindow, a window's words and its
// owner and parent, and calling a procedure.

#include "platform/window.h"

#include "platform/core/window_classes.h"
#include "platform/core/window_record.h"

#include <cstdint>

// A window counts until its record goes, which DestroyWindow does last, so a procedure handling
// WM_DESTROY still gets 1 for its own window.
BOOL IsWindow(HWND window) {
    return FindWindowRecord(window) != nullptr ? 1 : 0;
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

// A null class name or title matches anything, and hidden windows are found too.
HWND FindWindow(const char* className, const char* title) {
    HWND found = nullptr;
    uint64_t best = 0;
    ForEachWindowRecord([&](WindowRecord& record) {
        if (record.parent != nullptr || record.destroying || record.foreign) {
            return;
        }
        if (className != nullptr && !SameNameIgnoringCase(record.className, className)) {
            return;
        }
        if (title != nullptr && record.title != title) {
            return;
        }
        // Every record is visited, and the highest zOrder wins whatever the order of the visit:
        // with 5, 9 and 7 the second is kept.
        if (found == nullptr || record.zOrder >= best) {
            found = record.handle;
            best = record.zOrder;
        }
    });
    return found;
}

DWORD GetWindowLong(HWND window, int index) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    // CreateWindowEx strips WS_VISIBLE from the stored style, so the bit is put back from the flag
    // that ShowWindow keeps.
    DWORD visible = record->visible ? WS_VISIBLE : 0;
    DWORD disabled = record->enabled ? 0 : WS_DISABLED;
    return index == GWL_STYLE     ? (record->style | visible | disabled)
           : index == GWL_EXSTYLE ? record->exStyle
                                  : 0;
}

WPARAM GetWindowWord(HWND window, int index) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    switch (index) {
    case GWW_HINSTANCE:
        return reinterpret_cast<WPARAM>(record->instance);
    case GWW_HWNDPARENT:
        // CreateWindowEx fills in either the parent (a child) or the owner (a top-level window),
        // so this gives the same answer as GetParent.
        return reinterpret_cast<WPARAM>(record->parent != nullptr ? record->parent : record->owner);
    case GWW_ID:
        // Only the low 16 bits come back: an id of 65537 reads as 1.
        return WORD(record->id);
    default:
        return 0;
    }
}

HWND GetWindow(HWND window, UINT relation) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || relation != GW_OWNER) {
        return nullptr;
    }
    // Null for a child, whose record has a parent but no owner from its creation; GetParent covers
    // both.
    return record->owner;
}

HWND GetParent(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return nullptr;
    }
    return record->parent != nullptr ? record->parent : record->owner;
}
