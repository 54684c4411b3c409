// Window records: the platform's bookkeeping for every window handle. Internal to the
// platform layer; subsystems only ever hold the HWND.
#pragma once

#include "platform/types.h"

#include <memory>
#include <string>

class EmulatedSurface;

struct WindowRecord {
    HWND handle = nullptr;
    WNDPROC procedure = nullptr;
    DLGPROC dialogProcedure = nullptr; // set for dialogs
    std::string title;                 // ANSI bytes
    int16_t clientWidth = 0;
    int16_t clientHeight = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool enabled = true;
    HWND owner = nullptr;
    // The drawing surface of a window that the emulated display paints into (the
    // saver window); null for windows drawn by the windowing system (dialogs).
    std::unique_ptr<EmulatedSurface> surface;
    // The windowing-system object that hosts this window, owned by the Qt side.
    void* host = nullptr;
};

// Creates a record with a fresh handle; the record lives until DestroyWindowRecord.
WindowRecord& NewWindowRecord();
// The record of a handle, or null for a handle that is not (or no longer) a window.
WindowRecord* FindWindowRecord(HWND window);
void DestroyWindowRecord(HWND window);
