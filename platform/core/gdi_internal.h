// What the other parts of the layer ask of the device-context service.
#pragma once

#include "platform/types.h"

// A window is going away: contexts still held on it stop drawing (they stay valid
// until released), so that no context ever reaches a destroyed surface.
void ForgetWindowDeviceContexts(HWND window);

namespace DisplayTesting {
void ResetPaletteService();
void ResetMemoryService();
} // namespace DisplayTesting
