// A driver file that keeps to the contract.
#include "platform/core/window_system.h"

bool Covered(HWND window) {
    return CoveringOwnerOf(window) != nullptr;
}
