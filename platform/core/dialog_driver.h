// What the dialog manager asks of the driver that carries its dialogs out on a windowing
// system: the beep, and showing what a control holds. The driver
// installs its operations when it starts; while none is installed (the dialog manager on
// its own, as in its tests) each operation does nothing and answers 0. Internal to the
// platform layer.
#pragma once

#include "platform/dialog_template.h"
#include "platform/types.h"

// What of a control's state the dialog manager has changed, for its native widget to show.
enum class ControlChange { Text, Check, Style, Icon, Limit, Selection };

struct DialogDriver {
    // The refusal sound.
    void (*beep)() = nullptr;
    // The control's state (platform/core/dialog_manager.h) changed: its widget shows it.
    void (*controlChanged)(HWND control, ControlChange change) = nullptr;

    // ---- modal windows: the native parts of opening one ----
    // Readies the windowing system for a modal window, before anything of it is made.
    void (*prepareModal)() = nullptr;
    // Whether the windowing system can draw a modal window on its display at all; one
    // that it cannot draw is not made (DialogBox answers -1, MessageBox 0), as a dialog
    // the old desktop could not create. Without the operation it can.
    bool (*drawsModal)() = nullptr;
    // Makes the native window of a new dialog record (hidden, initialising) over its
    // owner: has the dialog manager build the template's controls (BuildDialogControls)
    // and makes their widgets, sizes and places the dialog. Answers the first control
    // with a tab stop, or null.
    HWND (*makeDialog)(HWND dialog, const DialogTemplate& dialogTemplate, HWND owner) = nullptr;
    // Makes the native window of a new message-box record (its title is the caption, its
    // style the box's) showing the text; the box's answer comes back by
    // MessageBoxAnswered.
    void (*makeMessageBox)(HWND box, const char* text) = nullptr;
};

// Replaces the installed operations; an operation left null does nothing.
void InstallDialogDriver(const DialogDriver& driver);

// The installed driver's operations, for the dialog manager's own use.
void DriverBeep();
void DriverControlChanged(HWND control, ControlChange change);
void DriverPrepareModal();
bool DriverDrawsModal();
// Without a driver the dialog's controls are built at the units of the old desktop's
// system font, and it has no native window.
HWND DriverMakeDialog(HWND dialog, const DialogTemplate& dialogTemplate, HWND owner);
void DriverMakeMessageBox(HWND box, const char* text);
