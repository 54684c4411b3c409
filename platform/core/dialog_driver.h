// What the dialog manager asks of the driver that carries its dialogs out on a windowing
// system: the beep, and showing what a control holds. The driver
// installs its operations when it starts; while none is installed (the dialog manager on
// its own, as in its tests) each operation does nothing and answers 0. Internal to the
// platform layer.
#pragma once

#include "platform/dialog_template.h"
#include "platform/types.h"
#include "platform/window.h"

#include <string>
#include <vector>

// What of a control's state the dialog manager has changed, for its native widget to show.
enum class ControlChange { Text, Check, Style, Icon, Limit, Selection };

struct DialogUnits;
// A text's size in the pixels of a font.
struct TextExtent {
    int width = 0;
    int height = 0;
};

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
    // The dialog units of the font that a dialog of the template is drawn in, and the
    // size of a text in that font, its lines broken where the text breaks them and
    // wrapped between words at `wrapWidth` pixels (a word longer than that keeps its
    // line): what a message box is laid out by.
    DialogUnits (*fontUnits)(const DialogTemplate& dialogTemplate) = nullptr;
    TextExtent (*measureText)(const DialogTemplate& dialogTemplate, const char* text,
                              int wrapWidth) = nullptr;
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
// Without a driver, the old desktop's system font, of one width for every character.
DialogUnits DriverFontUnits(const DialogTemplate& dialogTemplate);
TextExtent DriverMeasureText(const DialogTemplate& dialogTemplate, const char* text, int wrapWidth);

// ---- what the driver may read of dialogs, and what it reports ----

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

// A key that the dialog manager may take: Enter, Escape, Tab and Shift+Tab, an arrow
// (down and right go to the next control, up and left to the previous one), or a
// character typed with or without Alt. Any other key is the control's, but for Alt+F4.
struct DialogKey {
    enum class Kind { Enter, Escape, Character, Tab, BackTab, NextInGroup, PreviousInGroup };
    Kind kind = Kind::Character;
    char character = 0; // the typed character (ANSI), for Kind::Character
    bool alt = false;
    WPARAM virtualKey = 0; // the key pressed (VK_ numbers), 0 where it has none
};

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

// How a control's widget takes the focus, and which control a label names (its buddy,
// whose mnemonic the label shows), from the template: push buttons, check boxes, radio
// buttons and edit fields take it by Tab and click where they have WS_TABSTOP, by click
// alone where not; statics, frames and group boxes never. A text static (not a frame or
// rectangle) is the label of the control after it, unless SS_NOPREFIX; -1 for none.
enum class ControlFocus { Never, Click, TabAndClick };
struct ControlTraits {
    ControlFocus focus = ControlFocus::Never;
    int buddy = -1; // index into the template's controls
};
std::vector<ControlTraits> DialogControlTraits(const DialogTemplate& dialogTemplate);
