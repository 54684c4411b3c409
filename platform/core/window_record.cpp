#include "platform/core/window_record.h"

#include "platform/core/emulated_display.h"
#include "platform/core/gdi_internal.h"
#include "platform/secret.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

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

void SetRecordTitle(WindowRecord& record, std::string_view text) {
    const auto from = reinterpret_cast<uintptr_t>(text.data());
    const auto storage = reinterpret_cast<uintptr_t>(record.title.data());
    if (from < storage || from > storage + record.title.capacity()) {
        WipeSecret(record.title);
    }
    record.title.assign(text.data(), text.size());
}

WindowRecord* FindWindowRecord(HWND window) {
    auto it = Records().find(window);
    return it == Records().end() ? nullptr : it->second.get();
}

void DestroyWindowRecord(HWND window) {
    ForgetWindowDeviceContexts(window);
    // A control's text may be a password typed into it.
    if (WindowRecord* record = FindWindowRecord(window)) {
        WipeSecret(record->title);
    }
    Records().erase(window);
}

void ForEachWindowRecord(const std::function<void(WindowRecord&)>& visit) {
    // Handles grow with creation, so sorting them gives the order of creation; the
    // visit may create or destroy windows, so it walks a copy of the handles.
    std::vector<HWND> handles;
    handles.reserve(Records().size());
    for (auto& entry : Records()) {
        handles.push_back(entry.first);
    }
    std::sort(handles.begin(), handles.end(), [](HWND a, HWND b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
    for (HWND handle : handles) {
        if (WindowRecord* record = FindWindowRecord(handle)) {
            visit(*record);
        }
    }
}
