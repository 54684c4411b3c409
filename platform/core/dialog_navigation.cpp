/*
 * Decides what a key does in a dialog, and which push button has the default look, from a list of
 * control descriptions alone, sending no messages and keeping nothing between calls.
 * AnswerDialogKey settles the close key first, then hands Tab to NextTabStop, arrows to InGroup
 * and characters to Mnemonic; the answer is an action with an index into the list, -1 for no
 * control. The caller has to keep its handles in the order of that list. DialogControlTraits
 * stands apart and works on the template itself.
 */
#include "platform/core/dialog_navigation.h"

#include "platform/core/window_manager.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

using Action = DialogKeyAnswer::Action;

// The kind is one number held in the low bits, not a set of flags, so it is compared whole after
// masking.
DWORD ButtonKind(const NavigationControl& control) {
    return control.style & kButtonKindBits;
}

// Both kinds count, because ShowDefaultLook switches a push button between them as the focus
// moves.
bool IsPushButton(const NavigationControl& control) {
    return control.kind == ControlClass::Button &&
           (ButtonKind(control) == BS_PUSHBUTTON || ButtonKind(control) == BS_DEFPUSHBUTTON);
}

bool IsGroupBox(const NavigationControl& control) {
    return control.kind == ControlClass::Button && ButtonKind(control) == BS_GROUPBOX;
}

// Statics that show their text: the others (icons, rectangles, frames) have none to
// carry a mnemonic, and SS_NOPREFIX shows its "&" as it stands.
bool IsLabel(const NavigationControl& control) {
    if (control.kind != ControlClass::Static || (control.style & SS_NOPREFIX) != 0) {
        return false;
    }
    DWORD kind = control.style & kStaticKindBits;
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
           kind == SS_LEFTNOWORDWRAP;
}

bool CanAct(const NavigationControl& control) {
    return control.visible && control.enabled;
}

int IndexOfId(std::span<const NavigationControl> controls, int16_t id) {
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].id == id) {
            return int(i);
        }
    }
    return -1;
}

// The command of the button `id`, unless that button is there and disabled.
DialogKeyAnswer CommandOf(std::span<const NavigationControl> controls, int16_t id) {
    // An id without a control still gives its command, with index -1: Escape sends IDCANCEL in a
    // dialog that has no Cancel button.
    int index = IndexOfId(controls, id);
    if (index >= 0 && !controls[size_t(index)].enabled) {
        return {Action::Beep, index, id};
    }
    return {Action::Command, index, id};
}

// The first visible, enabled tab stop after control `from`, wrapping; -1 when there is
// none.
int TabStopAfter(std::span<const NavigationControl> controls, int from) {
    return NextTabStop(controls, from, false);
}

// Controls that take the focus when an arrow reaches them: not labels, frames, icons or
// group boxes.
bool TakesArrowFocus(const NavigationControl& control) {
    return CanAct(control) && control.kind != ControlClass::Static && !IsGroupBox(control);
}

DialogKeyAnswer InGroup(std::span<const NavigationControl> controls, int focus, bool forward) {
    int count = int(controls.size());
    // `focus` has to be a valid index, which AnswerDialogKey has checked. The group runs back to
    // the nearest WS_GROUP control, or the start of the list, and forward to just before the next
    // one.
    int first = focus;
    while (first > 0 && (controls[size_t(first)].style & WS_GROUP) == 0) {
        --first;
    }
    int end = focus + 1;
    while (end < count && (controls[size_t(end)].style & WS_GROUP) == 0) {
        ++end;
    }
    int size = end - first;
    for (int step = 1; step < size; ++step) {
        // In a group at 3 to 5 with the focus on 5, the first step forward gives (2 + 1) % 3 = 0,
        // control 3, and the first back (2 + 3 - 1) % 3 = 1, control 4. Adding `size` keeps the
        // remainder from going negative. Steps end at size - 1, so the focused control is not its
        // own answer.
        int offset = (focus - first + (forward ? step : size - step)) % size;
        int index = first + offset;
        const NavigationControl& control = controls[size_t(index)];
        if (!TakesArrowFocus(control)) {
            continue;
        }
        bool autoRadio =
            control.kind == ControlClass::Button && ButtonKind(control) == BS_AUTORADIOBUTTON;
        return {autoRadio ? Action::Press : Action::Focus, index, control.id};
    }
    // Nothing rather than Pass: the arrow is used up even when the group has nowhere to go.
    return {Action::Nothing, -1, 0};
}

DialogKeyAnswer Mnemonic(std::span<const NavigationControl> controls, int focus, char character) {
    char wanted = char(AnsiUpperChar(BYTE(character)));
    int count = int(controls.size());
    // Step 0 is the focused control itself, so of two buttons with the same letter the focused one
    // is pressed again.
    int start = focus >= 0 && focus < count ? focus : 0;
    for (int step = 0; step < count; ++step) {
        int index = (start + step) % count;
        const NavigationControl& control = controls[size_t(index)];
        bool mnemonicBearer = control.kind == ControlClass::Button || IsLabel(control);
        // A hidden or disabled control is passed over, which lets a later one with the same letter
        // answer.
        if (!mnemonicBearer || !CanAct(control) || MnemonicOf(control.text) != wanted) {
            continue;
        }
        if (IsGroupBox(control) || control.kind == ControlClass::Static) {
            int next = TabStopAfter(controls, index);
            return next >= 0 ? DialogKeyAnswer{Action::Focus, next, 0}
                             : DialogKeyAnswer{Action::Nothing, -1, 0};
        }
        return {Action::Press, index, control.id};
    }
    return {};
}

} // namespace

int NextTabStop(std::span<const NavigationControl> controls, int from, bool backward) {
    int count = int(controls.size());
    // An index outside the list counts as no focus, so a stale one cannot reach the arithmetic
    // below.
    if (from < -1 || from >= count) {
        from = -1;
    }
    for (int step = 1; step <= count; ++step) {
        // Of 4 controls, from -1 the first step is 0 forward and (4 - 1 + 4) % 4 = 3 backward;
        // from 0 backward it is also 3. An empty list skips the loop, so there is no division by
        // zero.
        int index =
            backward ? ((from < 0 ? count : from) - step + count) % count : (from + step) % count;
        // Back at the start after a full round: a lone tab stop that already has the focus gives
        // -1.
        if (index == from) {
            break;
        }
        const NavigationControl& control = controls[size_t(index)];
        if (CanAct(control) && (control.style & WS_TABSTOP) != 0) {
            return index;
        }
    }
    return -1;
}

char MnemonicOf(std::string_view text) {
    // Stopping one short means that a trailing "&" marks nothing. "A && &b" skips the pair and
    // gives 'B'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        if (text[i + 1] != '&') {
            return char(AnsiUpperChar(BYTE(text[i + 1])));
        }
        ++i; // "&&" shows one "&"
    }
    return 0;
}

DialogKeyAnswer AnswerDialogKey(std::span<const NavigationControl> controls, int focus,
                                LRESULT defaultAnswer, DialogKey key) {
    if (focus >= int(controls.size())) {
        focus = -1;
    }
    const NavigationControl* focused = focus >= 0 ? &controls[size_t(focus)] : nullptr;
    // Tested before the kind of key, so that no other rule can take it.
    if (IsCloseKey(key.virtualKey, key.alt)) {
        return {Action::Close, -1, 0};
    }
    switch (key.kind) {
    case DialogKey::Kind::Enter: {
        if (focused != nullptr && IsPushButton(*focused)) {
            return CommandOf(controls, focused->id);
        }
        uint32_t answer = uint32_t(defaultAnswer);
        // Without DC_HASDEFID in the high word, as in an answer of 0, the low word is ignored and
        // Enter means IDOK.
        int16_t id = HIWORD(answer) == DC_HASDEFID ? int16_t(LOWORD(answer)) : int16_t(IDOK);
        return CommandOf(controls, id);
    }
    case DialogKey::Kind::Escape:
        return CommandOf(controls, IDCANCEL);
    case DialogKey::Kind::Tab:
    case DialogKey::Kind::BackTab: {
        int next = NextTabStop(controls, focus, key.kind == DialogKey::Kind::BackTab);
        return next >= 0 ? DialogKeyAnswer{Action::Focus, next, controls[size_t(next)].id}
                         : DialogKeyAnswer{Action::Nothing, -1, 0};
    }
    case DialogKey::Kind::NextInGroup:
    case DialogKey::Kind::PreviousInGroup:
        if (focused == nullptr || focused->kind != ControlClass::Button) {
            return {}; // an edit field moves its cursor
        }
        return InGroup(controls, focus, key.kind == DialogKey::Kind::NextInGroup);
    case DialogKey::Kind::Character:
        break;
    }
    // The space bar presses the focused button; control characters are never mnemonics.
    if (BYTE(key.character) <= ' ' || key.character == 0x7F) {
        return {};
    }
    if (!key.alt && focused != nullptr && focused->kind == ControlClass::Edit) {
        return {}; // an edit field takes the characters typed into it
    }
    DialogKeyAnswer found = Mnemonic(controls, focus, key.character);
    // Only an unclaimed letter beeps. A label's letter with no tab stop to go to answers Nothing
    // and stays silent.
    if (found.action == Action::Pass && key.alt) {
        return {Action::Beep, -1, 0};
    }
    return found;
}

int DefaultLookButton(std::span<const NavigationControl> controls, int focus,
                      LRESULT defaultAnswer) {
    if (focus >= 0 && focus < int(controls.size()) && IsPushButton(controls[size_t(focus)])) {
        return focus;
    }
    uint32_t answer = uint32_t(defaultAnswer);
    // There is no fallback to IDOK here, unlike for Enter: a dialog that names no default shows
    // none.
    if (HIWORD(answer) != DC_HASDEFID) {
        return -1;
    }
    int index = IndexOfId(controls, int16_t(LOWORD(answer)));
    return index >= 0 && IsPushButton(controls[size_t(index)]) ? index : -1;
}

std::vector<ControlTraits> DialogControlTraits(const DialogTemplate& dialogTemplate) {
    std::vector<ControlTraits> traits(dialogTemplate.controlCount);
    for (size_t i = 0; i < dialogTemplate.controlCount; ++i) {
        const DialogControl& control = dialogTemplate.controls[i];
        const bool isStatic = control.kind == ControlClass::Static;
        const DWORD staticKind = control.style & kStaticKindBits;
        // The rectangles and frames have consecutive kind numbers, so one range test covers them.
        const bool frame = isStatic && staticKind >= SS_BLACKRECT && staticKind <= SS_WHITEFRAME;
        const bool group = control.kind == ControlClass::Button &&
                           (control.style & kButtonKindBits) == BS_GROUPBOX;
        if (!isStatic && !group) {
            traits[i].focus =
                (control.style & WS_TABSTOP) != 0 ? ControlFocus::TabAndClick : ControlFocus::Click;
        }
        // The buddy is simply the next control in the template, whatever its kind; a label in last
        // place has none.
        if (isStatic && !frame && (control.style & SS_NOPREFIX) == 0 &&
            i + 1 < dialogTemplate.controlCount) {
            traits[i].buddy = int(i + 1);
        }
    }
    return traits;
}
