// The dialog manager's keys, decided on plain descriptions of dialogs: the real
// configuration and change-password templates, and small made-up ones for the corners.

#include "platform/core/dialog_navigation.h"

#include "platform/dialog_template.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "resources/tresk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = DialogKeyAnswer::Action;

std::vector<NavigationControl> ControlsOf(unsigned templateId) {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(WORD(templateId));
    std::vector<NavigationControl> controls;
    for (size_t i = 0; dialogTemplate != nullptr && i < dialogTemplate->controlCount; ++i) {
        const DialogControl& control = dialogTemplate->controls[i];
        controls.push_back({control.kind, control.style,
                            control.text != nullptr ? control.text : "", control.id, true,
                            (control.style & WS_DISABLED) == 0});
    }
    return controls;
}

int IndexOf(const std::vector<NavigationControl>& controls, int id) {
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].id == id) {
            return int(i);
        }
    }
    return -1;
}

void Enable(std::vector<NavigationControl>& controls, int id, bool enabled) {
    controls[size_t(IndexOf(controls, id))].enabled = enabled;
}

LRESULT DefaultIs(int id) {
    return LRESULT(MAKELONG(WORD(id), DC_HASDEFID));
}

DialogKey Enter() {
    return {DialogKey::Kind::Enter, 0, false};
}
DialogKey Escape() {
    return {DialogKey::Kind::Escape, 0, false};
}
DialogKey Alt(char c) {
    return {DialogKey::Kind::Character, c, true};
}
DialogKey Letter(char c) {
    return {DialogKey::Kind::Character, c, false};
}

TEST(MnemonicOf, IsTheCharacterAfterASingleAmpersandUpperCased) {
    struct Case {
        const char* text;
        char mnemonic;
    };
    const Case cases[] = {
        {"&Symmetric", 'S'},
        {"In and &Out", 'O'},
        {"Segmentat&ion", 'I'},
        {"Palette...", 0},
        {"", 0},
        {"trailing &", 0},
        {"Salt && &Pepper", 'P'},
        {"&&only", 0},
        {"caf\xE9 &\xE9t\xE9", '\xC9'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MnemonicOf(c.text), c.mnemonic) << c.text;
    }
}

// Enter presses the focused push button; with the focus anywhere else it presses the
// default button, IDOK where the dialog names none, and beeps where that is disabled.
TEST(DialogKeys, EnterPressesTheFocusedPushButtonElseTheDefault) {
    std::vector<NavigationControl> configure = ControlsOf(IDD_CONFIGURE);
    struct Case {
        const char* name;
        int focusId; // 0: no control has the focus
        LRESULT defaultAnswer;
        Action action;
        int16_t id;
    };
    const Case cases[] = {
        {"focused Cancel", IDCANCEL, DefaultIs(IDOK), Action::Command, IDCANCEL},
        {"focused Palette...", IDC_PALETTE_BUTTON, DefaultIs(IDOK), Action::Command,
         IDC_PALETTE_BUTTON},
        {"focused help button", IDC_HELP_BUTTON, DefaultIs(IDOK), Action::Command, IDC_HELP_BUTTON},
        {"focused OK", IDOK, DefaultIs(IDCANCEL), Action::Command, IDOK},
        {"focused field", IDC_XREPS, DefaultIs(IDOK), Action::Command, IDOK},
        {"focused check box", IDC_RANDOMIZE, DefaultIs(IDOK), Action::Command, IDOK},
        {"focused radio button", IDC_SYMMETRIC, DefaultIs(IDOK), Action::Command, IDOK},
        {"default moved to Cancel", IDC_XREPS, DefaultIs(IDCANCEL), Action::Command, IDCANCEL},
        {"no default named", IDC_XREPS, 0, Action::Command, IDOK},
        {"no focus", 0, DefaultIs(IDCANCEL), Action::Command, IDCANCEL},
        {"default is a number without a control", IDC_XREPS, DefaultIs(4711), Action::Command,
         4711},
    };
    for (const Case& c : cases) {
        int focus = c.focusId != 0 ? IndexOf(configure, c.focusId) : -1;
        DialogKeyAnswer answer = AnswerDialogKey(configure, focus, c.defaultAnswer, Enter());
        EXPECT_EQ(answer.action, c.action) << c.name;
        EXPECT_EQ(answer.id, c.id) << c.name;
        EXPECT_EQ(answer.control, IndexOf(configure, c.id)) << c.name;
    }

    // The change-password dialog without a stored password: OK is disabled and Cancel is
    // the default, so Enter in the new field cancels; with the default on the disabled
    // OK, Enter beeps.
    std::vector<NavigationControl> change = ControlsOf(IDD_CHANGEPASSWORD);
    Enable(change, IDOK, false);
    int field = IndexOf(change, IDC_NEW_PASSWORD);
    EXPECT_EQ(AnswerDialogKey(change, field, DefaultIs(IDCANCEL), Enter()).id, IDCANCEL);
    DialogKeyAnswer refused = AnswerDialogKey(change, field, DefaultIs(IDOK), Enter());
    EXPECT_EQ(refused.action, Action::Beep);
    EXPECT_EQ(refused.control, IndexOf(change, IDOK));
    // On a focused Cancel, Enter is Cancel whatever the default: the password stays.
    Enable(change, IDOK, true);
    DialogKeyAnswer cancel =
        AnswerDialogKey(change, IndexOf(change, IDCANCEL), DefaultIs(IDOK), Enter());
    EXPECT_EQ(cancel.action, Action::Command);
    EXPECT_EQ(cancel.id, IDCANCEL);
}

TEST(DialogKeys, EscapeIsCancelUnlessCancelIsDisabled) {
    std::vector<NavigationControl> configure = ControlsOf(IDD_CONFIGURE);
    int focus = IndexOf(configure, IDOK);
    DialogKeyAnswer answer = AnswerDialogKey(configure, focus, DefaultIs(IDOK), Escape());
    EXPECT_EQ(answer.action, Action::Command);
    EXPECT_EQ(answer.id, IDCANCEL);
    Enable(configure, IDCANCEL, false);
    EXPECT_EQ(AnswerDialogKey(configure, focus, DefaultIs(IDOK), Escape()).action, Action::Beep);
    // A dialog without a Cancel button still gets IDCANCEL, from no control.
    std::vector<NavigationControl> none = {{ControlClass::Button, BS_DEFPUSHBUTTON, "OK", IDOK}};
    answer = AnswerDialogKey(none, 0, DefaultIs(IDOK), Escape());
    EXPECT_EQ(answer.action, Action::Command);
    EXPECT_EQ(answer.id, IDCANCEL);
    EXPECT_EQ(answer.control, -1);
}

// Mnemonics in the configuration dialog: searched from the focused control on, in
// template order, wrapping; buttons are pressed, labels and group boxes move the focus
// to the next tab stop.
TEST(DialogKeys, MnemonicsOfTheConfigurationDialog) {
    struct Case {
        const char* name;
        bool protectedOn; // whether Set Password is enabled
        int focusId;      // 0: no control has the focus
        DialogKey key;
        Action action;
        int targetId; // the control pressed or focused
    };
    const Case cases[] = {
        {"Alt+S from Password Protected presses Set Password", true, IDC_PASSWORD_PROTECTED,
         Alt('s'), Action::Press, IDC_SET_PASSWORD},
        {"Alt+S from All Clockwise selects Symmetric", true, IDC_ALL_CLOCKWISE, Alt('s'),
         Action::Press, IDC_SYMMETRIC},
        {"Alt+S from Symmetric itself selects it again", true, IDC_SYMMETRIC, Alt('S'),
         Action::Press, IDC_SYMMETRIC},
        {"Alt+S from In and Out goes on to Set Password", true, IDC_IN_AND_OUT, Alt('s'),
         Action::Press, IDC_SET_PASSWORD},
        {"Alt+S wraps from OK to Symmetric", true, IDOK, Alt('s'), Action::Press, IDC_SYMMETRIC},
        {"a disabled Set Password is passed over", false, IDC_PASSWORD_PROTECTED, Alt('s'),
         Action::Press, IDC_SYMMETRIC},
        {"Alt+P toggles Password Protected", false, IDC_XREPS, Alt('p'), Action::Press,
         IDC_PASSWORD_PROTECTED},
        {"a label moves to its field", false, IDC_NUM_BREAKS, Alt('h'), Action::Focus, IDC_XREPS},
        {"a label moves to its field ahead", false, IDC_XREPS, Alt('v'), Action::Focus, IDC_YREPS},
        {"a label before its field", false, IDC_XREPS, Alt('t'), Action::Focus, IDC_NUM_BREAKS},
        // Radio buttons are no tab stops: the next tab stop after the group box is XReps.
        {"a group box moves to the next tab stop", false, IDOK, Alt('c'), Action::Focus, IDC_XREPS},
        {"Segmentation moves to Split In/Out", false, IDOK, Alt('i'), Action::Focus,
         IDC_SPLIT_IN_OUT},
        {"a check box's letter alone, from a button", false, IDC_PALETTE_BUTTON, Letter('r'),
         Action::Press, IDC_RANDOMIZE},
        {"a letter alone from a check box", false, IDC_SPLIT_IN_OUT, Letter('e'), Action::Press,
         IDC_SPLIT_LEFT_RIGHT},
        {"a letter alone in a field is the field's", false, IDC_XREPS, Letter('s'), Action::Pass,
         0},
        {"a letter that no control has, alone, is the control's", false, IDOK, Letter('z'),
         Action::Pass, 0},
        {"Alt with a letter that no control has beeps", false, IDC_XREPS, Alt('z'), Action::Beep,
         0},
        {"the space bar is the focused button's", false, IDOK, Letter(' '), Action::Pass, 0},
        {"Alt+Space is the window menu's", false, IDOK, Alt(' '), Action::Pass, 0},
        {"without a focus the search starts at the first control", true, 0, Alt('s'), Action::Press,
         IDC_SYMMETRIC},
    };
    for (const Case& c : cases) {
        std::vector<NavigationControl> controls = ControlsOf(IDD_CONFIGURE);
        Enable(controls, IDC_SET_PASSWORD, c.protectedOn);
        int focus = c.focusId != 0 ? IndexOf(controls, c.focusId) : -1;
        DialogKeyAnswer answer = AnswerDialogKey(controls, focus, DefaultIs(IDOK), c.key);
        EXPECT_EQ(answer.action, c.action) << c.name;
        if (c.targetId != 0) {
            EXPECT_EQ(answer.control, IndexOf(controls, c.targetId)) << c.name;
        }
        if (c.action == Action::Press) {
            EXPECT_EQ(answer.id, c.targetId) << c.name;
        }
    }
}

// The change-password dialog greys a label with its field: its mnemonic is then passed
// over, as a disabled control is; a hidden control likewise.
TEST(DialogKeys, DisabledAndHiddenControlsAreNotFound) {
    std::vector<NavigationControl> change = ControlsOf(IDD_CHANGEPASSWORD);
    Enable(change, IDC_OLD_LABEL, false);
    Enable(change, IDC_OLD_PASSWORD, false);
    int focus = IndexOf(change, IDC_NEW_PASSWORD);
    EXPECT_EQ(AnswerDialogKey(change, focus, DefaultIs(IDCANCEL), Alt('o')).action, Action::Beep);
    DialogKeyAnswer retype = AnswerDialogKey(change, focus, DefaultIs(IDCANCEL), Alt('r'));
    EXPECT_EQ(retype.action, Action::Focus);
    EXPECT_EQ(retype.control, IndexOf(change, IDC_RETYPE_PASSWORD));
    DialogKeyAnswer help = AnswerDialogKey(change, focus, DefaultIs(IDCANCEL), Alt('h'));
    EXPECT_EQ(help.action, Action::Press);
    EXPECT_EQ(help.id, IDC_PASSWORD_HELP);
    change[size_t(IndexOf(change, IDC_PASSWORD_HELP))].visible = false;
    EXPECT_EQ(AnswerDialogKey(change, focus, DefaultIs(IDCANCEL), Alt('h')).action, Action::Beep);
}

// Labels whose next tab stop is disabled or missing: the focus goes on to the next one
// that can take it, wrapping, or nothing happens where none can.
TEST(DialogKeys, LabelsSkipToTheNextTabStopThatCanTakeTheFocus) {
    const NavigationControl Label = {ControlClass::Static, SS_LEFT | WS_GROUP, "&Name", -1};
    const NavigationControl Field = {ControlClass::Edit, WS_TABSTOP | WS_BORDER, "", 10};
    const NavigationControl Button = {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, "Go", 11};
    const NavigationControl Box = {ControlClass::Button, BS_GROUPBOX, "&Box", -1};

    std::vector<NavigationControl> skip = {Label, Field, Button};
    skip[1].enabled = false;
    DialogKeyAnswer answer = AnswerDialogKey(skip, 2, 0, Alt('n'));
    EXPECT_EQ(answer.action, Action::Focus);
    EXPECT_EQ(answer.control, 2);

    std::vector<NavigationControl> wrap = {Field, Box};
    answer = AnswerDialogKey(wrap, 0, 0, Alt('b'));
    EXPECT_EQ(answer.action, Action::Focus);
    EXPECT_EQ(answer.control, 0);

    // SS_NOPREFIX shows its "&" as it stands: no mnemonic.
    std::vector<NavigationControl> plain = {Label, Field};
    plain[0].style |= SS_NOPREFIX;
    EXPECT_EQ(AnswerDialogKey(plain, 1, 0, Alt('n')).action, Action::Beep);

    std::vector<NavigationControl> alone = {Label};
    EXPECT_EQ(AnswerDialogKey(alone, 0, 0, Alt('n')).action, Action::Nothing);
    std::vector<NavigationControl> empty;
    EXPECT_EQ(AnswerDialogKey(empty, -1, 0, Alt('n')).action, Action::Beep);
    EXPECT_EQ(AnswerDialogKey(empty, -1, 0, Enter()).id, IDOK);
    // A focus index beyond the controls counts as no focus.
    EXPECT_EQ(AnswerDialogKey(skip, 7, 0, Alt('n')).control, 2);
}

// Tab and the arrows where there is little to move to: never out of the controls, and
// taken (nothing moves) where no other control can have the focus.
TEST(DialogKeys, TabAndArrowsWithNothingElseToFocus) {
    const NavigationControl Field = {ControlClass::Edit, WS_TABSTOP | WS_BORDER, "", 10};
    const NavigationControl Button = {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, "Go", 11};
    const NavigationControl Radio = {ControlClass::Button, BS_AUTORADIOBUTTON | WS_GROUP, "A", 12};
    const NavigationControl Label = {ControlClass::Static, SS_LEFT | WS_GROUP, "Label", -1};
    const DialogKey tab{DialogKey::Kind::Tab, 0, false};
    const DialogKey backTab{DialogKey::Kind::BackTab, 0, false};
    const DialogKey down{DialogKey::Kind::NextInGroup, 0, false};
    const DialogKey up{DialogKey::Kind::PreviousInGroup, 0, false};
    struct Case {
        const char* name;
        std::vector<NavigationControl> controls;
        int focus;
        DialogKey key;
        Action action;
        int control;
    };
    std::vector<NavigationControl> disabled = {Field, Button};
    disabled[1].enabled = false;
    const Case cases[] = {
        {"tab in no controls", {}, -1, tab, Action::Nothing, -1},
        {"shift+tab in no controls", {}, -1, backTab, Action::Nothing, -1},
        {"tab from the only tab stop", {Field, Label}, 0, tab, Action::Nothing, -1},
        {"tab past a disabled button", disabled, 0, tab, Action::Nothing, -1},
        {"shift+tab from a focus out of range", {Field, Button}, 9, backTab, Action::Focus, 1},
        {"an arrow with no focus", {Radio, Button}, -1, down, Action::Pass, -1},
        {"an arrow on the group's only button", {Radio, Label}, 0, down, Action::Nothing, -1},
        {"up to the radio button before", {Radio, Button}, 1, up, Action::Press, 0},
        {"an arrow in a field", {Field, Button}, 0, up, Action::Pass, -1},
    };
    for (const Case& c : cases) {
        DialogKeyAnswer answer = AnswerDialogKey(c.controls, c.focus, 0, c.key);
        EXPECT_EQ(answer.action, c.action) << c.name;
        EXPECT_EQ(answer.control, c.control) << c.name;
    }
}

// Alt+F4 is the dialog's Close wherever the focus is, even in a field and with Close's
// own Cancel disabled (the dialog manager then asks whether Close is enabled); F4 alone
// and Alt with another function key stay the control's.
TEST(DialogKeys, AltF4IsTheDialogsCloseWhereverTheFocusIs) {
    std::vector<NavigationControl> configure = ControlsOf(IDD_CONFIGURE);
    std::vector<NavigationControl> notice = ControlsOf(IDD_INVALIDPASSWORD);
    const DialogKey altF4{DialogKey::Kind::Character, 0, true, VK_F4};
    struct Case {
        const char* name;
        const std::vector<NavigationControl>* controls;
        int focusId; // 0: no control has the focus
        DialogKey key;
        Action action;
    };
    const Case cases[] = {
        {"Alt+F4 on the notice's OK", &notice, IDOK, altF4, Action::Close},
        {"Alt+F4 in a field", &configure, IDC_XREPS, altF4, Action::Close},
        {"Alt+F4 on a check box", &configure, IDC_RANDOMIZE, altF4, Action::Close},
        {"Alt+F4 with no focus", &configure, 0, altF4, Action::Close},
        {"F4 alone",
         &configure,
         IDC_XREPS,
         {DialogKey::Kind::Character, 0, false, VK_F4},
         Action::Pass},
        {"Alt+F5", &notice, IDOK, {DialogKey::Kind::Character, 0, true, VK_F4 + 1}, Action::Pass},
        {"Alt+F1", &notice, IDOK, {DialogKey::Kind::Character, 0, true, VK_F1}, Action::Pass},
    };
    for (const Case& c : cases) {
        int focus = c.focusId != 0 ? IndexOf(*c.controls, c.focusId) : -1;
        EXPECT_EQ(AnswerDialogKey(*c.controls, focus, DefaultIs(IDOK), c.key).action, c.action)
            << c.name;
    }
    std::vector<NavigationControl> noCancel = ControlsOf(IDD_CONFIGURE);
    Enable(noCancel, IDCANCEL, false);
    EXPECT_EQ(AnswerDialogKey(noCancel, IndexOf(noCancel, IDOK), DefaultIs(IDOK), altF4).action,
              Action::Close);
}

// The default look: on the focused push button while it has the focus, else on the
// default button, which DM_SETDEFID names and focus changes leave as it is.
TEST(DefaultLook, IsOnTheFocusedPushButtonElseOnTheDefaultButton) {
    std::vector<NavigationControl> configure = ControlsOf(IDD_CONFIGURE);
    std::vector<NavigationControl> change = ControlsOf(IDD_CHANGEPASSWORD);
    struct Case {
        const char* name;
        const std::vector<NavigationControl>* controls;
        int focusId; // 0: no control has the focus
        LRESULT defaultAnswer;
        int lookId; // 0: no button shows it
    };
    const Case cases[] = {
        {"a field keeps it on OK", &configure, IDC_XREPS, DefaultIs(IDOK), IDOK},
        {"a check box keeps it on OK", &configure, IDC_RANDOMIZE, DefaultIs(IDOK), IDOK},
        {"a radio button keeps it on OK", &configure, IDC_SYMMETRIC, DefaultIs(IDOK), IDOK},
        {"no focus keeps it on OK", &configure, 0, DefaultIs(IDOK), IDOK},
        {"a focused Palette... takes it", &configure, IDC_PALETTE_BUTTON, DefaultIs(IDOK),
         IDC_PALETTE_BUTTON},
        {"a focused Cancel takes it", &configure, IDCANCEL, DefaultIs(IDOK), IDCANCEL},
        {"a focused OK has it", &configure, IDOK, DefaultIs(IDOK), IDOK},
        {"a focused help button takes it", &configure, IDC_HELP_BUTTON, DefaultIs(IDOK),
         IDC_HELP_BUTTON},
        {"the default moved to Cancel, from a field", &change, IDC_NEW_PASSWORD,
         DefaultIs(IDCANCEL), IDCANCEL},
        {"the default moved to Cancel, a focused Help takes it", &change, IDC_PASSWORD_HELP,
         DefaultIs(IDCANCEL), IDC_PASSWORD_HELP},
        {"no default named", &configure, IDC_XREPS, 0, 0},
        {"a default that is no button", &configure, IDC_XREPS, DefaultIs(IDC_YREPS), 0},
        {"a default without a control", &configure, IDC_XREPS, DefaultIs(4711), 0},
    };
    for (const Case& c : cases) {
        int focus = c.focusId != 0 ? IndexOf(*c.controls, c.focusId) : -1;
        int look = DefaultLookButton(*c.controls, focus, c.defaultAnswer);
        EXPECT_EQ(look, c.lookId != 0 ? IndexOf(*c.controls, c.lookId) : -1) << c.name;
    }
    // A focus beyond the controls counts as none.
    EXPECT_EQ(DefaultLookButton(configure, 99, DefaultIs(IDCANCEL)), IndexOf(configure, IDCANCEL));
}

} // namespace

// What of the focus and the labels' buddies the template decides, on a template of every
// kind of control.
TEST(ControlTraits, FocusAndBuddiesFromTheTemplate) {
    constexpr DWORD kTab = WS_TABSTOP;
    const DialogControl controls[] = {
        {ControlClass::Static, SS_LEFT, "&Name:", -1, 0, 0, 10, 8},
        {ControlClass::Edit, ES_LEFT | WS_BORDER | kTab, "", 10, 0, 0, 10, 8},
        {ControlClass::Static, SS_LEFT | SS_NOPREFIX, "A & B", -1, 0, 0, 10, 8},
        {ControlClass::Button, BS_AUTOCHECKBOX, "&Check", 11, 0, 0, 10, 8},
        {ControlClass::Button, BS_GROUPBOX, "&Group", -1, 0, 0, 10, 8},
        {ControlClass::Static, SS_BLACKFRAME, nullptr, -1, 0, 0, 10, 8},
        {ControlClass::Button, BS_RADIOBUTTON | kTab | WS_GROUP, "&One", 12, 0, 0, 10, 8},
        {ControlClass::Static, SS_ICON, "#1", -1, 0, 0, 10, 8},
        {ControlClass::Button, BS_DEFPUSHBUTTON | kTab | WS_DISABLED, "OK", IDOK, 0, 0, 10, 8},
        {ControlClass::Static, SS_CENTER, "&Last", -1, 0, 0, 10, 8},
    };
    const DialogTemplate dialogTemplate{
        1, WS_POPUP, "", nullptr, 8, 0, 0, 100, 100, controls, std::size(controls)};
    struct Expected {
        const char* name;
        ControlFocus focus;
        int buddy;
    } expected[] = {
        {"a label names the field after it", ControlFocus::Never, 1},
        {"an edit field with a tab stop", ControlFocus::TabAndClick, -1},
        {"a label without prefix names nothing", ControlFocus::Never, -1},
        {"a check box without a tab stop takes clicks only", ControlFocus::Click, -1},
        {"a group box never takes the focus", ControlFocus::Never, -1},
        {"a frame never, nor names a control", ControlFocus::Never, -1},
        {"a radio button with a tab stop", ControlFocus::TabAndClick, -1},
        {"an icon static is a label too", ControlFocus::Never, 8},
        {"a disabled push button keeps its tab stop", ControlFocus::TabAndClick, -1},
        {"the last label has nothing to name", ControlFocus::Never, -1},
    };
    const std::vector<ControlTraits> traits = DialogControlTraits(dialogTemplate);
    ASSERT_EQ(traits.size(), std::size(expected));
    for (size_t i = 0; i < traits.size(); ++i) {
        EXPECT_EQ(traits[i].focus, expected[i].focus) << expected[i].name;
        EXPECT_EQ(traits[i].buddy, expected[i].buddy) << expected[i].name;
    }
    // And the program's password prompt: its label names the field.
    const DialogTemplate* prompt = FindDialogTemplate(WORD(IDD_GETPASSWORD));
    ASSERT_NE(prompt, nullptr);
    const std::vector<ControlTraits> promptTraits = DialogControlTraits(*prompt);
    ASSERT_EQ(promptTraits.size(), prompt->controlCount);
    for (size_t i = 0; i < prompt->controlCount; ++i) {
        if (prompt->controls[i].kind == ControlClass::Edit) {
            EXPECT_EQ(promptTraits[i].focus, ControlFocus::TabAndClick);
        }
    }
}
