// Windows that cover the screen and what they own: which native input is refused, and
// whether a modal window over them is modal for the windowing system
// (platform/core/window_system.h).

#include "platform/core/window_record.h"
#include "platform/core/window_system.h"

namespace {

// Owners are followed this far at most: a longer chain is taken as a loop.
constexpr int kMostOwners = 64;

} // namespace

HWND CoveringOwnerOf(HWND window) {
    int depth = 0;
    for (HWND w = TopLevelOf(window); w != nullptr && depth < kMostOwners; ++depth) {
        const WindowRecord* record = FindWindowRecord(w);
        if (record == nullptr) {
            return nullptr;
        }
        if (record->coversScreen && record->parent == nullptr) {
            return w;
        }
        w = record->owner;
    }
    return nullptr;
}

bool ModalForWindowingSystem(HWND owner) {
    return CoveringOwnerOf(owner) == nullptr;
}

bool RefusesNativeInput(HWND window, NativeInput input, bool atSurface) {
    if (window == nullptr || CoveringOwnerOf(window) == nullptr) {
        return false;
    }
    if (input == NativeInput::Key && atSurface) {
        return false;
    }
    return !TakesInput(window);
}
