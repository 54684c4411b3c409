/*
 * Sets up the process-wide emulated display and reads back its surfaces and colours; what a caller
 * changes stays until Reset.
 */
#include "platform/display_testing.h"

#include "platform/core/emulated_display.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/window_record.h"

#include <algorithm>
#include <memory>

namespace DisplayTesting {

void SetPaletteSize(int size) {
    EmulatedDisplay::Device().paletteSize = std::clamp(size, 0, 32767);
}

void Reset() {
    // A fresh device has 256 entries, whatever size the environment gave at start-up.
    EmulatedDisplay::Device() = EmulatedDevice{};
    EmulatedDisplay::ResetColours();
    ResetPaletteService();
    ResetMemoryService();
}

HWND CreateSurfaceWindow(int width, int height) {
    WindowRecord& record = NewWindowRecord();
    // Clamping comes before the narrowing: 40000 becomes 32767 instead of wrapping to -25536.
    record.clientWidth = int16_t(std::clamp(width, 0, 32767));
    record.clientHeight = int16_t(std::clamp(height, 0, 32767));
    record.surface = std::make_unique<EmulatedSurface>(record.clientWidth, record.clientHeight);
    return record.handle;
}

void DestroySurfaceWindow(HWND window) {
    DestroyWindowRecord(window);
}

const EmulatedSurface* Surface(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    // Null means an unknown window or one without a surface; otherwise the record keeps ownership,
    // so the pointer must not outlive it.
    return record ? record->surface.get() : nullptr;
}

const std::array<Rgb, 256>& Colours() {
    return EmulatedDisplay::Colours();
}

} // namespace DisplayTesting
