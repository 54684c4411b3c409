// Window records: the platform's bookkeeping for every window handle. Internal to the
// platform layer; subsystems only ever hold the HWND.
#pragma once

#include "platform/types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    HWND parent = nullptr; // set for child windows (the controls of a dialog)
    int16_t id = 0;        // a control's number
    std::string className; // as registered (controls: "button", "edit", "static")
    UINT classStyle = 0;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    bool visible = false;
    // A window of another program that this one draws into (module mode's host): it has
    // no procedure and no widget, only its size.
    bool foreign = false;
    bool destroying = false;
    bool erased = false; // the background erase of its first showing was sent
    uint64_t zOrder = 0; // larger is nearer the top among top-level windows
    // Modal state of a dialog or message box: set by EndDialog, read by its loop.
    bool modalEnded = false;
    int modalResult = 0;
    bool initialising = false;   // the dialog's WM_INITDIALOG is running
    bool showAfterInit = false;  // ShowWindow was asked for while initialising
    bool closeGrayed = false;    // the system menu's Close is greyed
    HWND pendingFocus = nullptr; // focus asked for before the dialog was shown
    int16_t defaultId = 0;       // a dialog's default push button, 0 for none
    // The drawing surface of a window that the emulated display paints into (the
    // saver window); null for windows drawn by the windowing system (dialogs).
    std::unique_ptr<EmulatedSurface> surface;
    // The windowing-system object that hosts this window, owned by the Qt side.
    void* host = nullptr;
    // A top-level window's focus: the window in it that last had the keyboard focus, and
    // the one that gets it back when the window, disabled for a modal window, is enabled.
    HWND lastFocus = nullptr;
    HWND savedFocus = nullptr;
    // A top-level pop-up made over the whole primary screen: it keeps its size.
    bool coversScreen = false;
};

// Replaces the record's title (a control's text). The text it replaces is wiped first, as
// an edit field's may be a password typed into it; a text taken from the title itself is
// kept as it is.
void SetRecordTitle(WindowRecord& record, std::string_view text);

// The class names of dialog and message-box records.
inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kMessageBoxClass = "#32770box";

// Creates a record with a fresh handle; the record lives until DestroyWindowRecord.
WindowRecord& NewWindowRecord();
// The record of a handle, or null for a handle that is not (or no longer) a window.
WindowRecord* FindWindowRecord(HWND window);
void DestroyWindowRecord(HWND window);
// Every live record, in order of creation.
void ForEachWindowRecord(const std::function<void(WindowRecord&)>& visit);
