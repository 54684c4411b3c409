// The dialog manager's keys: what Enter, Escape, Tab, the arrows and a mnemonic do in a
// dialog, decided
// on a plain description of its controls, so that a driver only carries the answer out.
// Internal to the platform layer.
#pragma once

#include "platform/core/dialog_driver.h"
#include "platform/dialog_template.h"
#include "platform/types.h"

#include <span>
#include <string_view>

// A control of a dialog as the dialog manager sees it. A dialog's controls are given in
// template order, which is also the order in which mnemonics are searched.
struct NavigationControl {
    ControlClass kind = ControlClass::Static;
    DWORD style = 0;       // kind bits and WS_ flags (WS_TABSTOP, WS_GROUP...)
    std::string_view text; // ANSI bytes; a single "&" marks the mnemonic
    int16_t id = 0;
    bool visible = true;
    bool enabled = true;
};

// What to do with the key.
struct DialogKeyAnswer {
    enum class Action {
        Pass,    // not the dialog manager's: the focused control has the key
        Command, // send WM_COMMAND `id` (BN_CLICKED) from control `control` (-1: none)
        Beep,    // refused: the button it would press is disabled, or no mnemonic fits
        Press,   // control `control` takes the focus and is clicked, as a click would
        Focus,   // control `control` takes the focus (an edit field selects its text)
        Close,   // the dialog's Close, as its system menu's, where Close is enabled
        Nothing, // taken, and nothing changes
    };
    Action action = Action::Pass;
    int control = -1; // index into the controls
    int16_t id = 0;   // the command for Action::Command
};

// The mnemonic of a text: the character after a single "&" ("&&" is a literal "&"),
// upper-cased; 0 when it has none.
char MnemonicOf(std::string_view text);

// Answers what `key` does in a dialog whose controls are `controls`, with the focus on
// control `focus` (-1 when no control has it) and `defaultAnswer` the dialog's answer to
// DM_GETDEFID:
// - Enter presses the focused push button, or else the default button (IDOK when the
//   dialog names none); a disabled button beeps instead.
// - Escape is IDCANCEL; a disabled Cancel button beeps instead.
// - A character with Alt, or alone when the focused control is no edit field, is a
//   mnemonic: searched from the focused control on, in control order, wrapping; the
//   first visible, enabled control with it acts. A button, check box or radio button is
//   pressed; a label or group box moves the focus to the next visible, enabled tab stop
//   after it. An Alt character that no control has beeps; a lone one is the control's.
// - Tab moves the focus to the next visible, enabled tab stop in control order, wrapping,
//   Shift+Tab to the one before; with no focus, to the first or the last.
// - An arrow on a button moves the focus within its group (from a WS_GROUP control to the
//   next, wrapping) to the next or previous visible, enabled control that can take it; an
//   automatic radio button reached so is pressed. An edit field keeps its arrows.
// - Alt+F4 is the dialog's Close, wherever the focus is.
DialogKeyAnswer AnswerDialogKey(std::span<const NavigationControl> controls, int focus,
                                LRESULT defaultAnswer, DialogKey key);

// The push button that shows the default look, with the dialog's focus on control `focus`
// (-1 for none) and `defaultAnswer` the dialog's answer to DM_GETDEFID: a focused push
// button has it while it keeps the focus, and gives it back to the default button when
// the focus moves on to a control of another kind. The default id itself stays as it is,
// and Enter presses the button that shows the look. -1 when no push button has it (the
// default is no push button, or the dialog names none).
int DefaultLookButton(std::span<const NavigationControl> controls, int focus,
                      LRESULT defaultAnswer);

// The visible, enabled tab stop after control `from` (before it, `backward`), wrapping;
// from -1, the first (the last). -1 when there is none.
int NextTabStop(std::span<const NavigationControl> controls, int from, bool backward);
