// The dialog manager: dialogs built from their templates, default dialog processing, the
// control procedures and what a control holds, and the keys a dialog takes. The driver
// makes a native widget for each control, shows what the control holds when told
// (platform/core/dialog_driver.h) and reports native input here: a click, the text typed,
// a key. Internal to the platform layer.
#pragma once

#include "platform/core/dialog_navigation.h"
#include "platform/core/window_record.h"
#include "platform/dialog_template.h"
#include "platform/types.h"
#include "platform/window.h"

#include <string>
#include <vector>

// The most text an edit field holds, and its limit until EM_LIMITTEXT sets another.
inline constexpr int kMostEditText = 32767;

// Dialog units to the dialog font's pixels: a quarter of the font's average character
// width across, an eighth of its height down.
struct DialogUnits {
    int baseX; // average character width
    int baseY; // character height
    int X(int units) const;
    int Y(int units) const;
};

// The units of a font, from its metrics as the driver measures them: the width of the 52
// letters "A" to "Z" and "a" to "z" written in a row, and the height of a line.
DialogUnits UnitsOfFontMetrics(int alphabetWidth, int lineHeight);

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

// Where a dialog opens and its size, in the pixels of its font: the template's rectangle
// in dialog units, from the top-left corner of `relativeTo`'s client area, or of the
// primary screen where that is null (no owner, an owner that is another program's
// window, or DS_ABSALIGN).
struct DialogPlacement {
    HWND relativeTo = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
DialogPlacement PlaceDialog(const DialogTemplate& dialogTemplate, HWND owner,
                            const DialogUnits& units);

// Makes the records of the template's controls, children of `dialog`, in template order,
// each sized from dialog units, and answers their handles. The dialog's default button is
// the template's first BS_DEFPUSHBUTTON. `firstTabStop` gets the first control with a tab
// stop, or null.
std::vector<HWND> BuildDialogControls(const DialogTemplate& dialogTemplate, HWND dialog,
                                      const DialogUnits& units, HWND* firstTabStop);

// The procedure of dialog windows: the dialog's own procedure, then default processing.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure of a control class.
WNDPROC ControlProcedure(ControlClass kind);
ControlClass ControlClassOf(HWND control);

// What a control holds beyond its text (the record's title).
struct ControlState {
    UINT check = 0;            // check boxes and radio buttons: 0, 1, or 2 (indeterminate)
    int limit = kMostEditText; // edit fields: the most characters they take
    int selectionStart = 0;    // edit fields: the selection, start and end
    int selectionEnd = 0;
    HICON icon = nullptr; // icon statics
};
// The state of a control, or null for a window that is no control.
const ControlState* FindControlState(HWND control);

// Message boxes: the commands of their buttons in order (an unknown button set is MB_OK's),
// the one that has the default at first (MB_DEFBUTTON2, MB_DEFBUTTON3, else the first),
// and what Escape or a close request answers: IDCANCEL where the box has Cancel, else its
// first button.
std::vector<int> MessageBoxButtons(UINT style);
int MessageBoxDefaultButton(UINT style);
int MessageBoxCloseAnswer(UINT style);
// The procedure of message-box records, whose style is the box's: a close request ends
// the box with its close answer.
LRESULT MessageBoxWindowProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the record of a message box owned by `owner` (a top-level window or null), its
// title the caption ("Error" for none), its style the box's; shown, at the top of the
// order of top-level windows.
HWND NewMessageBoxRecord(HWND owner, const char* caption, UINT style);
// The user answered the box with the button's command (the windowing system's close
// counts as its close answer); the first answer ends it, later ones change nothing.
void MessageBoxAnswered(HWND box, int id);

// A dialog whose focus was asked for before it showed takes it now; an edit field selects
// its text.
void ApplyPendingFocus(HWND dialog);
// The dialog's focus moved, or its default button: each push button shows the default
// look (BS_DEFPUSHBUTTON) exactly where DefaultLookButton puts it.
void ShowDefaultLook(HWND dialog);
// The windowing system asks to close the dialog (or Alt+F4 does): WM_SYSCOMMAND SC_CLOSE,
// unless Close is greyed in its system menu.
void DialogCloseRequested(HWND dialog);

// Native input, reported by the driver.
// The button was clicked (by the pointer, or the space bar on it): automatic check boxes
// and radio buttons change, then the dialog hears BN_CLICKED.
void ButtonClicked(HWND button);
// The user changed the field's text to `text` (ANSI bytes): the dialog hears EN_CHANGE.
void EditTextTyped(HWND edit, const std::string& text);
// A key for the dialog manager while `dialog` is active: answers whether the dialog takes
// it (otherwise the focused control has it), and with `act` carries it out.
bool DialogManagerKey(HWND dialog, DialogKey key, bool act);
