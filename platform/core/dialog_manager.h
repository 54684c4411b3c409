// The dialog manager: dialogs built from their templates, default dialog processing, the
// control procedures and what a control holds, and the keys a dialog takes. The driver
// makes a native widget for each control, shows what the control holds when told
// (platform/core/dialog_driver.h) and reports native input here: a click, the text typed,
// a key. Internal to the platform layer.
#pragma once

#include "platform/core/dialog_driver.h"
#include "platform/core/dialog_navigation.h"
#include "platform/core/window_record.h"
#include "platform/dialog_template.h"
#include "platform/types.h"
#include "platform/window.h"

#include <string>
#include <vector>

// Makes the record of a dialog of the template, owned by `owner`, with its procedure;
// hidden and initialising until InitDialog, at the top of the order of top-level windows.
// The driver gives it a widget and builds its
// controls (BuildDialogControls).
HWND NewDialogRecord(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND owner,
                     DLGPROC procedure);
// Sends WM_INITDIALOG with the first tab stop; where the procedure answers non-zero that
// control is to have the focus as the dialog shows (its record's pending focus). Answers
// false when the procedure destroyed its dialog meanwhile.
bool InitDialog(HWND dialog, HWND firstTabStop);
// The modal result: what EndDialog gave, or 0 for a dialog that did not end by it.
int DialogResult(HWND dialog);

// The procedure of dialog windows: the dialog's own procedure, then default processing.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure of a control class.
WNDPROC ControlProcedure(ControlClass kind);
ControlClass ControlClassOf(HWND control);

// A dialog whose focus was asked for before it showed takes it now; an edit field selects
// its text.
void ApplyPendingFocus(HWND dialog);
// The dialog's focus moved, or its default button: each push button shows the default
// look (BS_DEFPUSHBUTTON) exactly where DefaultLookButton puts it.
void ShowDefaultLook(HWND dialog);
