#include "platform/core/window_record.h"

#include "platform/core/emulated_display.h"
#include "platform/core/gdi_internal.h"

#include <unordered_map>

namespace {

std::unordered_map<HWND, std::unique_ptr<WindowRecord>>& Records() {
    static std::unordered_map<HWND, std::unique_ptr<WindowRecord>> records;
    return records;
}

uintptr_t nextHandle = 0x100;

} // namespace

WindowRecord& NewWindowRecord() {
    auto record = std::make_unique<WindowRecord>();
    // Handles are never reused, so a stale handle can never reach a newer window.
    record->handle = reinterpret_cast<HWND>(nextHandle);
    nextHandle += 0x10;
    WindowRecord& ref = *record;
    Records().emplace(ref.handle, std::move(record));
    return ref;
}

WindowRecord* FindWindowRecord(HWND window) {
    auto it = Records().find(window);
    return it == Records().end() ? nullptr : it->second.get();
}

void DestroyWindowRecord(HWND window) {
    ForgetWindowDeviceContexts(window);
    Records().erase(window);
}
