// The dialog manager on the program's own templates, with no windowing system: a driver
// of the test's own destroys windows, holds the focus and counts beeps, as a native
// driver would carry them out.

#include "platform/core/dialog_driver.h"
#include "platform/core/dialog_manager.h"
#include "platform/core/input_routing.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_driver.h"
#include "platform/core/window_record.h"

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "resources/tresk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the dialog's procedure heard from its controls, and what the driver was asked.
struct Command {
    // The low word of wParam, widened with its sign.
    int id;
    // The notification, such as BN_CLICKED or EN_CHANGE, from the high word of lParam.
    WORD code;
    // Lets the tests compare whole lists, and with them the order and the number of notifications.
    bool operator==(const Command&) const = default;
};

// What the tests set and read back. It is a global because the dialog procedure is a plain
// function and the driver's lambdas capture nothing, so neither can reach the fixture.
struct Harness {
    std::vector<Command> commands;
    std::vector<std::pair<HWND, ControlChange>> changes;
    int beeps = 0;
    // What WM_INITDIALOG answers: nonzero leaves the focus to the first tab stop, 0 means that the
    // procedure has seen to it.
    BOOL initAnswer = 1;
    bool destroyInInit = false;
};
Harness harness;

BOOL ScriptedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Destroys the dialog while it is still being initialised, so that InitDialog comes back
        // to a window that is gone.
        if (harness.destroyInInit) {
            DestroyWindow(dialog);
        }
        return harness.initAnswer;
    }
    if (message == WM_COMMAND) {
        // Control id and notification travel packed: the id in the low word of wParam, the
        // notification in the high word of lParam, above the control's handle cut to 16 bits.
        harness.commands.push_back({int(int16_t(WORD(wParam))), HIWORD(uint32_t(lParam))});
    }
    // 0 means not handled, so the dialog manager's own processing follows, for instance for
    // WM_CLOSE.
    return 0;
}

// A character of 6 by 13 pixels. A unit across is a quarter of its width and a unit down an eighth
// of its height, so 4 units across are 6 pixels and 8 units down are 13.
constexpr DialogUnits kUnits{6, 13};

DialogKey Key(DialogKey::Kind kind) {
    return {kind, 0, false};
}

// The messages posted to the queue, taken out of it.
std::vector<MSG> Posted() {
    // Reading empties the queue, so a second call answers only what was posted in between.
    // TearDown uses the same call to throw leftovers away.
    std::vector<MSG> posted;
    MSG message;
    while (TakeMessage(&message)) {
        posted.push_back(message);
    }
    return posted;
}

class DialogManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The script is reset before each test, so an answer or a destruction asked for by one
        // test does not reach the next.
        harness = Harness{};
        InstallWindowDriver(WindowDriver{});
        DialogDriver dialogs;
        dialogs.beep = [] { ++harness.beeps; };
        dialogs.controlChanged = [](HWND control, ControlChange change) {
            harness.changes.emplace_back(control, change);
        };
        InstallDialogDriver(dialogs);
    }
    void TearDown() override {
        // The dialog goes first, while the drivers are still installed, and then what it left in
        // the queue. A test that has destroyed the dialog itself must have set dialog_ to null.
        if (dialog_ != nullptr) {
            DestroyWindow(dialog_);
        }
        Posted();
        InstallDialogDriver(DialogDriver{});
        InstallWindowDriver(WindowDriver{});
    }

    // Opens the template's dialog as the driver does: record, controls, WM_INITDIALOG.
    // Answers false when the procedure destroyed it.
    bool Open(unsigned templateId) {
        const DialogTemplate* dialogTemplate = FindDialogTemplate(WORD(templateId));
        if (dialogTemplate == nullptr) {
            ADD_FAILURE() << "no template " << templateId;
            return false;
        }
        dialog_ = NewDialogRecord(nullptr, *dialogTemplate, nullptr, ScriptedDialogProc);
        // Also finds the first control that Tab can reach, which InitDialog then offers the focus.
        controls_ = BuildDialogControls(*dialogTemplate, dialog_, kUnits, &firstTabStop_);
        if (!InitDialog(dialog_, firstTabStop_)) {
            // The procedure has already destroyed the dialog; null keeps TearDown from destroying
            // it again.
            dialog_ = nullptr;
            return false;
        }
        // The dialog shows and takes the focus asked for meanwhile.
        SetKeyboardFocus(nullptr);
        // The focus asked for during initialisation is held back until the dialog shows, so it is
        // marked visible before the pending focus is applied.
        FindWindowRecord(dialog_)->visible = true;
        ApplyPendingFocus(dialog_);
        // What was reported while the dialog opened is dropped; a test sees just what it causes
        // itself.
        harness.commands.clear();
        harness.changes.clear();
        return true;
    }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    // 0 stands for no focus.
    int FocusId() const { return GetFocus() != nullptr ? GetDlgCtrlID(GetFocus()) : 0; }
    void FocusOn(int id) { SetFocus(Item(id)); }
    bool Press(DialogKey key) { return DialogManagerKey(dialog_, key, true); }
    UINT Checked(int id) const { return IsDlgButtonChecked(dialog_, id); }

    HWND dialog_ = nullptr;
    HWND firstTabStop_ = nullptr;
    std::vector<HWND> controls_;
};

TEST_F(DialogManagerTest, TemplatesBuildTheirControlsInOrderWithTheirFirstTabStopAndDefault) {
    struct Case {
        unsigned templateId;
        int firstTabStop;
        int defaultId;
    };
    const Case cases[] = {
        {IDD_CONFIGURE, IDC_XREPS, IDOK},
        {IDD_CHANGEPASSWORD, IDC_OLD_PASSWORD, IDOK},
        {IDD_PALETTE, IDOK, IDOK},
        {IDD_SPEED, IDOK, IDOK},
        {IDD_GETPASSWORD, IDC_PASSWORD, IDOK},
        {IDD_INVALIDPASSWORD, IDOK, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId);
        // Open overwrites dialog_, so each round ends by destroying the dialog and setting it to
        // null.
        ASSERT_TRUE(Open(c.templateId));
        const DialogTemplate& t = *FindDialogTemplate(WORD(c.templateId));
        ASSERT_EQ(controls_.size(), t.controlCount);
        // Controls are matched by position: the list built has to follow the template's order, on
        // which tabbing and groups depend.
        for (size_t i = 0; i < t.controlCount; ++i) {
            const WindowRecord& record = *FindWindowRecord(controls_[i]);
            EXPECT_EQ(record.id, t.controls[i].id);
            EXPECT_EQ(record.parent, dialog_);
            // The template leaves WS_CHILD out; building the control adds it.
            EXPECT_EQ(record.style, t.controls[i].style | WS_CHILD);
            EXPECT_EQ(record.clientWidth, kUnits.X(t.controls[i].cx));
            EXPECT_EQ(record.clientHeight, kUnits.Y(t.controls[i].cy));
            EXPECT_EQ(ControlClassOf(controls_[i]), t.controls[i].kind);
        }
        EXPECT_EQ(GetDlgCtrlID(firstTabStop_), c.firstTabStop);
        EXPECT_EQ(FocusId(), c.firstTabStop) << "WM_INITDIALOG answered 1";
        // The answer packs the default button's id in the low word and, in the high word,
        // DC_HASDEFID as the sign that there is one.
        EXPECT_EQ(SendMessage(dialog_, DM_GETDEFID, 0, 0),
                  LRESULT(MAKELONG(WORD(c.defaultId), DC_HASDEFID)));
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }
}

TEST_F(DialogManagerTest, InitDialogAnsweringZeroLeavesTheFocusAndADestroyedDialogFails) {
    harness.initAnswer = 0;
    ASSERT_TRUE(Open(IDD_GETPASSWORD));
    // With the answer 0 and a procedure that set no focus, nobody has it; the manager must not
    // fall back on the first tab stop.
    EXPECT_EQ(GetFocus(), nullptr);
    // The mark must be cleared whatever the procedure answered.
    EXPECT_EQ(FindWindowRecord(dialog_)->initialising, false);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
    harness.destroyInInit = true;
    EXPECT_FALSE(Open(IDD_GETPASSWORD));
}

// Where the windowing system cannot draw a modal window on its display, none is made: the
// dialog fails as one that could not be created (its procedure never hears of it), the
// message box answers 0, and no window is left.
TEST_F(DialogManagerTest, NoModalWindowIsMadeWhereTheDriverCannotDrawOne) {
    DialogDriver dialogs;
    dialogs.drawsModal = [] { return false; };
    InstallDialogDriver(dialogs);
    auto windows = [] {
        int count = 0;
        ForEachWindowRecord([&](WindowRecord&) { ++count; });
        return count;
    };
    const int before = windows();
    static int heard = 0;
    // A dialog that were made would end at once with 5.
    const DLGPROC endsAtOnce = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        ++heard;
        if (message == WM_INITDIALOG)
            EndDialog(dialog, 5);
        return 0;
    };
    EXPECT_EQ(DialogBox(nullptr, IDD_GETPASSWORD, nullptr, endsAtOnce), -1);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_OKCANCEL), 0);
    EXPECT_EQ(windows(), before);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(DialogManagerTest, DialogUnitsComeFromTheFontsMetricsAndRoundToTheNearestPixel) {
    struct Case {
        int alphabetWidth, lineHeight;
        int baseX, baseY;
        int units, x, y;
    };
    // The alphabet is 52 letters wide, so 338 / 52 = 6.5 gives a base of 7. Three units across are
    // then 3 × 7 / 4 = 5.25, so 5 pixels, and three down are 3 × 16 / 8 = 6. For -3 units with 6
    // and 13, -4.5 and -4.875 both become -5.
    const Case cases[] = {
        {312, 13, 6, 13, 4, 6, 7},    // 6.0 pixels a character
        {330, 16, 6, 16, 10, 15, 20}, // 6.35 rounds down
        {338, 16, 7, 16, 3, 5, 6},    // 6.5 rounds up; 5.25 and 6 pixels
        {-10, 0, 1, 1, 8, 2, 1},      // nonsense metrics still give a unit
        {312, 13, 6, 13, -3, -5, -5}, // negative positions round away from zero
    };
    for (const Case& c : cases) {
        // A base of at least 1 is kept for widths and heights of 0 or less, so sizes do not
        // collapse to nothing.
        DialogUnits units = UnitsOfFontMetrics(c.alphabetWidth, c.lineHeight);
        EXPECT_EQ(units.baseX, c.baseX) << c.alphabetWidth;
        EXPECT_EQ(units.baseY, c.baseY) << c.lineHeight;
        EXPECT_EQ(units.X(c.units), c.x) << c.units;
        EXPECT_EQ(units.Y(c.units), c.y) << c.units;
    }
}

// Clicks as the driver reports them, on the configuration dialog's radio group and check
// boxes, and on buttons that the program checks itself.
TEST_F(DialogManagerTest, ClicksCheckRadioButtonsWithinTheirGroupAndToggleCheckBoxes) {
    ASSERT_TRUE(Open(IDD_CONFIGURE));
    // CheckDlgButton sets the starting state without a click, so no BN_CLICKED comes from it.
    CheckDlgButton(dialog_, IDC_ALL_CLOCKWISE, 1);
    CheckDlgButton(dialog_, IDC_SPLIT_IN_OUT, 1);
    struct Case {
        const char* name;
        int click;
        std::vector<int> checked; // of the radio group and the two split boxes
    };
    // The cases build on each other: each starts from what the one before left checked.
    const Case cases[] = {
        {"another radio button", IDC_SYMMETRIC, {IDC_SYMMETRIC, IDC_SPLIT_IN_OUT}},
        {"the checked one again", IDC_SYMMETRIC, {IDC_SYMMETRIC, IDC_SPLIT_IN_OUT}},
        {"the last of the group", IDC_IN_AND_OUT, {IDC_IN_AND_OUT, IDC_SPLIT_IN_OUT}},
        {"a check box off", IDC_SPLIT_IN_OUT, {IDC_IN_AND_OUT}},
        {"another check box on", IDC_SPLIT_LEFT_RIGHT, {IDC_IN_AND_OUT, IDC_SPLIT_LEFT_RIGHT}},
        {"a push button", IDC_HELP_BUTTON, {IDC_IN_AND_OUT, IDC_SPLIT_LEFT_RIGHT}},
    };
    // The checked ids are collected in this order, so the lists in the table must keep to it.
    const int watched[] = {IDC_ALL_CLOCKWISE, IDC_SYMMETRIC, IDC_IN_AND_OUT, IDC_SPLIT_IN_OUT,
                           IDC_SPLIT_LEFT_RIGHT};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.commands.clear();
        ButtonClicked(Item(c.click));
        // One notification for each click, even where nothing changes, as on the radio button that
        // is already checked.
        EXPECT_EQ(harness.commands, (std::vector<Command>{{c.click, BN_CLICKED}}));
        std::vector<int> checked;
        for (int id : watched) {
            if (Checked(id) != 0) {
                checked.push_back(id);
            }
        }
        EXPECT_EQ(checked, c.checked);
    }
    // The widget is told of every change, and only of changes.
    harness.changes.clear();
    ButtonClicked(Item(IDC_ALL_CLOCKWISE));
    EXPECT_EQ(harness.changes.size(), 2u); // In and Out off, All Clockwise on
    // BM_SETCHECK sets the one button only, and keeps to what a button can show.
    CheckDlgButton(dialog_, IDC_SYMMETRIC, 1);
    // A click would have cleared the rest of the group. Setting the check directly does not, so
    // two radio buttons are checked at once here.
    EXPECT_EQ(Checked(IDC_ALL_CLOCKWISE), 1u);
    // A two-state box has no third state, so 2 is kept as 1, and a push button stays at 0.
    CheckDlgButton(dialog_, IDC_SPLIT_IN_OUT, 2);
    EXPECT_EQ(Checked(IDC_SPLIT_IN_OUT), 1u);
    CheckDlgButton(dialog_, IDOK, 1);
    EXPECT_EQ(Checked(IDOK), 0u);
    // An id that no control has reads as unchecked.
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 4711), 0u);
}

TEST_F(DialogManagerTest, ManualAndThreeStateButtonsFollowTheirKind) {
    // The first two kinds and BS_3STATE leave the check to the program; only BS_AUTO3STATE changes
    // it on a click.
    const DialogControl controls[] = {
        {ControlClass::Button, BS_CHECKBOX | WS_TABSTOP, "&Manual", 10, 4, 4, 60, 10},
        {ControlClass::Button, BS_RADIOBUTTON, "&Radio", 11, 4, 16, 60, 10},
        {ControlClass::Button, BS_AUTO3STATE | WS_GROUP, "&Three", 12, 4, 28, 60, 10},
        {ControlClass::Button, BS_3STATE, "&Fixed", 13, 4, 40, 60, 10},
        {ControlClass::Button, BS_GROUPBOX, "&Box", 14, 0, 0, 80, 60},
    };
    const DialogTemplate kinds = {1,        WS_POPUP,           "Kinds", "Helv", 8, 0, 0, 80, 80,
                                  controls, std::size(controls)};
    // Built without Open, since the template is the test's own and has no id to be found by.
    // WM_INITDIALOG is not sent.
    dialog_ = NewDialogRecord(nullptr, kinds, nullptr, ScriptedDialogProc);
    controls_ = BuildDialogControls(kinds, dialog_, kUnits, &firstTabStop_);
    struct Case {
        int click;
        UINT after;
    };
    // The automatic button goes from 0 to 1, to 2 and back to 0. The others stay at 0 but still
    // report their clicks.
    const Case cases[] = {{10, 0}, {11, 0}, {12, 1}, {12, 2}, {12, 0}, {13, 0}};
    for (const Case& c : cases) {
        ButtonClicked(Item(c.click));
        EXPECT_EQ(Checked(c.click), c.after) << c.click;
    }
    // Here 2 is kept, because this kind can show the third state.
    CheckDlgButton(dialog_, 13, 2);
    EXPECT_EQ(Checked(13), 2u);
    ButtonClicked(Item(14)); // a group box is never pressed
    // Six notifications for the six clicks of the table: neither the direct setting nor the group
    // box added one.
    EXPECT_EQ(harness.commands.size(), std::size(cases));
}

TEST_F(DialogManagerTest, TabVisitsTheTabStopsInTemplateOrderAndShiftTabGoesBack) {
    ASSERT_TRUE(Open(IDD_CONFIGURE));
    // Written straight into the record; the search for the next tab stop has to look at it on each
    // key.
    FindWindowRecord(Item(IDC_SET_PASSWORD))->enabled = false;
    // The radio buttons are no tab stops; the Set Password button is disabled.
    const std::vector<int> order = {IDC_YREPS,        IDC_SPLIT_IN_OUT,       IDC_SPLIT_LEFT_RIGHT,
                                    IDC_NUM_BREAKS,   IDC_SWIRLINESS,         IDC_NUM_SWIRLS,
                                    IDC_PERSPECTIVE,  IDC_PASSWORD_PROTECTED, IDC_PALETTE_BUTTON,
                                    IDC_SPEED_BUTTON, IDC_RANDOMIZE,          IDOK,
                                    IDCANCEL,         IDC_HELP_BUTTON,        IDC_XREPS};
    std::vector<int> visited;
    // Opening left the focus on IDC_XREPS, so the list starts at the control after it, and the
    // last Tab wraps round to where it began.
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(Press(Key(DialogKey::Kind::Tab)));
        visited.push_back(FocusId());
    }
    EXPECT_EQ(visited, order);
    std::vector<int> back;
    for (size_t i = 0; i < order.size(); ++i) {
        Press(Key(DialogKey::Kind::BackTab));
        back.push_back(FocusId());
    }
    // Going back from IDC_XREPS wraps to the Help button first. The expected list is therefore the
    // order reversed without its last entry, which comes at the end instead.
    std::vector<int> reversed(order.rbegin() + 1, order.rend());
    reversed.push_back(order.back());
    EXPECT_EQ(back, reversed);
    // A field reached by Tab selects its text; a hidden control is passed over.
    SetDlgItemText(dialog_, IDC_YREPS, "12");
    FocusOn(IDC_XREPS);
    Press(Key(DialogKey::Kind::Tab));
    const ControlState* field = FindControlState(Item(IDC_YREPS));
    // From 0 to 2 is the whole of "12", so typing replaces the old text.
    EXPECT_EQ(field->selectionStart, 0);
    EXPECT_EQ(field->selectionEnd, 2);
    FindWindowRecord(Item(IDC_SPLIT_IN_OUT))->visible = false;
    Press(Key(DialogKey::Kind::Tab));
    EXPECT_EQ(FocusId(), IDC_SPLIT_LEFT_RIGHT);
    // With no focus, Tab goes to the first tab stop and Shift+Tab to the last.
    SetKeyboardFocus(nullptr);
    Press(Key(DialogKey::Kind::Tab));
    EXPECT_EQ(FocusId(), IDC_XREPS);
    SetKeyboardFocus(nullptr);
    Press(Key(DialogKey::Kind::BackTab));
    EXPECT_EQ(FocusId(), IDC_HELP_BUTTON);
    // WM_NEXTDLGCTL moves the same way, or to the control it names.
    SendMessage(dialog_, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(FocusId(), IDC_XREPS);
    SendMessage(dialog_, WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(FocusId(), IDC_HELP_BUTTON);
    // A nonzero lParam makes wParam the handle of the control to go to.
    SendMessage(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDOK)), 1);
    EXPECT_EQ(FocusId(), IDOK);
}

TEST_F(DialogManagerTest, ArrowsMoveWithinTheGroupAndChooseAutomaticRadioButtons) {
    ASSERT_TRUE(Open(IDD_CONFIGURE));
    CheckDlgButton(dialog_, IDC_ALL_CLOCKWISE, 1);
    using K = DialogKey::Kind;
    struct Case {
        const char* name;
        int from;
        K key;
        bool taken;
        int focus;   // afterwards
        int checked; // the radio group's checked button afterwards
    };
    // The check is carried from case to case. Push buttons, check boxes and fields move the focus
    // without touching it, so IDC_IN_AND_OUT stays checked from the third case on.
    const Case cases[] = {
        {"down to the next radio button", IDC_ALL_CLOCKWISE, K::NextInGroup, true, IDC_SYMMETRIC,
         IDC_SYMMETRIC},
        {"down from the last wraps, past the group box", IDC_IN_AND_OUT, K::NextInGroup, true,
         IDC_ALL_CLOCKWISE, IDC_ALL_CLOCKWISE},
        {"up from the first wraps", IDC_ALL_CLOCKWISE, K::PreviousInGroup, true, IDC_IN_AND_OUT,
         IDC_IN_AND_OUT},
        {"right among the push buttons", IDOK, K::NextInGroup, true, IDCANCEL, IDC_IN_AND_OUT},
        {"left from OK wraps to the last button", IDOK, K::PreviousInGroup, true, IDC_HELP_BUTTON,
         IDC_IN_AND_OUT},
        {"down from a check box wraps to the group's field", IDC_RANDOMIZE, K::NextInGroup, true,
         IDC_NUM_SWIRLS, IDC_IN_AND_OUT},
        {"an edit field keeps its arrows", IDC_XREPS, K::NextInGroup, false, IDC_XREPS,
         IDC_IN_AND_OUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusOn(c.from);
        // An answer of false means that the key was not used and still belongs to the control,
        // here to the edit field's caret.
        EXPECT_EQ(Press(Key(c.key)), c.taken);
        EXPECT_EQ(FocusId(), c.focus);
        EXPECT_EQ(Checked(c.checked), 1u);
    }
}

TEST_F(DialogManagerTest, EnterPressesTheDefaultButtonWhichDmSetDefIdMoves) {
    ASSERT_TRUE(Open(IDD_CHANGEPASSWORD));
    using K = DialogKey::Kind;
    struct Case {
        const char* name;
        // A negative value disables OK and leaves it the default.
        int newDefault; // 0: none set
        int focus;
        K key;
        std::vector<Command> commands;
        int beeps;
    };
    // A focused push button takes Enter for itself, whatever the default is. From a field, Enter
    // goes to the default button. Escape presses Cancel in either case.
    const Case cases[] = {
        {"enter in a field", 0, IDC_OLD_PASSWORD, K::Enter, {{IDOK, BN_CLICKED}}, 0},
        {"enter on a push button",
         0,
         IDC_PASSWORD_HELP,
         K::Enter,
         {{IDC_PASSWORD_HELP, BN_CLICKED}},
         0},
        {"enter after DM_SETDEFID",
         IDCANCEL,
         IDC_NEW_PASSWORD,
         K::Enter,
         {{IDCANCEL, BN_CLICKED}},
         0},
        {"escape", 0, IDC_NEW_PASSWORD, K::Escape, {{IDCANCEL, BN_CLICKED}}, 0},
        {"enter with the default disabled", -IDOK, IDC_OLD_PASSWORD, K::Enter, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.commands.clear();
        harness.beeps = 0;
        // Makes OK the default again, which an earlier case may have moved to Cancel.
        SendMessage(dialog_, DM_SETDEFID, IDOK, 0);
        FindWindowRecord(Item(IDOK))->enabled = c.newDefault >= 0;
        if (c.newDefault > 0) {
            EXPECT_EQ(SendMessage(dialog_, DM_SETDEFID, WPARAM(c.newDefault), 0), 1);
        }
        FocusOn(c.focus);
        // The key counts as used even when the default button is disabled: it beeps, and no
        // command is sent.
        EXPECT_TRUE(Press(Key(c.key)));
        EXPECT_EQ(harness.commands, c.commands);
        EXPECT_EQ(harness.beeps, c.beeps);
    }
    // The default button shows as one: DM_SETDEFID restyles the old and the new.
    SendMessage(dialog_, DM_SETDEFID, IDCANCEL, 0);
    // The low four bits of a button's style are its kind; the rest are flags that do not matter
    // here.
    EXPECT_EQ(GetWindowLong(Item(IDCANCEL), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(Item(IDOK), GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
}

// The default look follows the focus onto a push button and back to the default button
// when the focus moves on to another kind of control; a focus outside the dialog leaves
// it where it was. The default id stays OK throughout, and only buttons whose look
// changes are restyled.
TEST_F(DialogManagerTest, TheDefaultLookFollowsTheFocusWhileTheDefaultIdStays) {
    ASSERT_TRUE(Open(IDD_CONFIGURE));
    auto looks = [this] {
        std::vector<int> shown;
        for (int id : {IDOK, IDCANCEL, IDC_HELP_BUTTON, IDC_PALETTE_BUTTON, IDC_SPEED_BUTTON,
                       IDC_SET_PASSWORD}) {
            if ((GetWindowLong(Item(id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
                shown.push_back(id);
            }
        }
        return shown;
    };
    struct Case {
        const char* name;
        int focus; // 0: the focus goes to another window
        std::vector<int> look;
        size_t restyled;
    };
    const Case cases[] = {
        {"a field", IDC_XREPS, {IDOK}, 0},
        {"Palette...", IDC_PALETTE_BUTTON, {IDC_PALETTE_BUTTON}, 2},
        {"Spinning Rate... next", IDC_SPEED_BUTTON, {IDC_SPEED_BUTTON}, 2},
        {"another window", 0, {IDC_SPEED_BUTTON}, 0},
        {"a check box", IDC_RANDOMIZE, {IDOK}, 2},
        {"Cancel", IDCANCEL, {IDCANCEL}, 2},
        {"OK", IDOK, {IDOK}, 2},
        {"a radio button", IDC_SYMMETRIC, {IDOK}, 0},
    };
    HWND elsewhere = NewWindowRecord().handle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.changes.clear();
        if (c.focus != 0) {
            FocusOn(c.focus);
        } else {
            SetKeyboardFocus(elsewhere);
        }
        EXPECT_EQ(looks(), c.look);
        EXPECT_EQ(harness.changes.size(), c.restyled);
        EXPECT_EQ(SendMessage(dialog_, DM_GETDEFID, 0, 0), LRESULT(MAKELONG(IDOK, DC_HASDEFID)));
    }
    // Moving the default while a push button has the focus leaves the look on it; the
    // default takes it as soon as the focus moves on.
    FocusOn(IDC_PALETTE_BUTTON);
    SendMessage(dialog_, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(looks(), std::vector<int>{IDC_PALETTE_BUTTON});
    FocusOn(IDC_XREPS);
    EXPECT_EQ(looks(), std::vector<int>{IDCANCEL});
    // Enter presses the button that shows the look.
    harness.commands.clear();
    FocusOn(IDC_PALETTE_BUTTON);
    EXPECT_TRUE(Press(Key(DialogKey::Kind::Enter)));
    EXPECT_EQ(harness.commands, (std::vector<Command>{{IDC_PALETTE_BUTTON, BN_CLICKED}}));
    DestroyWindowRecord(elsewhere);
}

// Alt+F4 carries out the dialog's Close where it is enabled: the notice's posts its
// Cancel, which ends it; the prompt's, greyed, does nothing. Either way the key is taken.
TEST_F(DialogManagerTest, AltF4IsTheCloseOfDialogsWhoseCloseIsEnabled) {
    const DialogKey altF4{DialogKey::Kind::Character, 0, true, VK_F4};
    struct Case {
        unsigned templateId;
        bool greyed;
        size_t posted;
    };
    const Case cases[] = {{IDD_INVALIDPASSWORD, false, 1}, {IDD_GETPASSWORD, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId);
        ASSERT_TRUE(Open(c.templateId));
        if (c.greyed) {
            EnableMenuItem(GetSystemMenu(dialog_, 0), UINT(SC_CLOSE), MF_BYCOMMAND | MF_GRAYED);
        }
        EXPECT_TRUE(Press(altF4));
        std::vector<MSG> posted = Posted();
        ASSERT_EQ(posted.size(), c.posted);
        if (c.posted != 0) {
            EXPECT_EQ(posted[0].message, WM_COMMAND);
            EXPECT_EQ(posted[0].wParam, WPARAM(IDCANCEL));
        }
        EXPECT_EQ(harness.beeps, 0);
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }
}

TEST_F(DialogManagerTest, EndDialogAndCloseRequestsGiveTheModalResult) {
    ASSERT_TRUE(Open(IDD_GETPASSWORD));
    EXPECT_EQ(DialogResult(dialog_), 0) << "not ended";
    struct Case {
        HWND window;
        int result;
        BOOL answer;
        int after;
    };
    // The rows follow on from each other. A second EndDialog replaces the result, 5 becoming -1,
    // and the refused calls leave that -1 alone.
    const Case cases[] = {
        {dialog_, 5, 1, 5},
        {dialog_, -1, 1, -1},
        {Item(IDOK), 7, 0, -1}, // a control is no dialog
        {nullptr, 7, 0, -1},    // nor is nothing
    };
    for (const Case& c : cases) {
        // Ending only stores the result: the dialog is still there, which is why it can be sent
        // WM_CLOSE below.
        EXPECT_EQ(EndDialog(c.window, c.result), c.answer);
        EXPECT_EQ(DialogResult(dialog_), c.after);
    }
    EXPECT_EQ(DialogResult(nullptr), 0);
    // A close request posts Cancel; with Cancel disabled it beeps instead.
    SendMessage(dialog_, WM_CLOSE, 0, 0);
    std::vector<MSG> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].hwnd, dialog_);
    EXPECT_EQ(posted[0].message, WM_COMMAND);
    EXPECT_EQ(posted[0].wParam, WPARAM(IDCANCEL));
    // The low word holds the button's handle cut to 16 bits, so just that much can be compared.
    EXPECT_EQ(LOWORD(uint32_t(posted[0].lParam)),
              WORD(reinterpret_cast<uintptr_t>(Item(IDCANCEL))));
    // Cancel is looked at when the request arrives; while it is disabled the dialog cannot be
    // closed this way.
    FindWindowRecord(Item(IDCANCEL))->enabled = false;
    SendMessage(dialog_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(harness.beeps, 1);
}

TEST_F(DialogManagerTest, FieldTextKeepsItsLimitAndReportsEveryChange) {
    ASSERT_TRUE(Open(IDD_GETPASSWORD));
    SendDlgItemMessage(dialog_, IDC_PASSWORD, EM_LIMITTEXT, 5, 0);
    EditTextTyped(Item(IDC_PASSWORD), "abc");
    // Text set by the program is held to the limit as well, so "abcde" is kept, and it reports a
    // single EN_CHANGE although it was cut.
    SetDlgItemText(dialog_, IDC_PASSWORD, "abcdefgh"); // cut to the limit
    EXPECT_EQ(harness.commands,
              (std::vector<Command>{{IDC_PASSWORD, EN_CHANGE}, {IDC_PASSWORD, EN_CHANGE}}));
    struct Read {
        int size;
        int answer;
        std::string text;
    };
    // The size includes the terminating zero: 4 bytes give "abc" and the answer 3. With 0 or less
    // the buffer keeps its "junk".
    const Read reads[] = {
        {32, 5, "abcde"}, {4, 3, "abc"}, {1, 0, ""}, {0, 0, "junk"}, {-3, 0, "junk"}};
    for (const Read& r : reads) {
        char buffer[32] = "junk";
        EXPECT_EQ(GetDlgItemText(dialog_, IDC_PASSWORD, buffer, r.size), r.answer) << r.size;
        EXPECT_EQ(std::string(buffer), r.text) << r.size;
    }
    char buffer[8] = "junk";
    EXPECT_EQ(GetDlgItemText(dialog_, 4711, buffer, sizeof buffer), 0);
    // A lower limit cuts the text; 0 lifts it to the most a field holds.
    SendDlgItemMessage(dialog_, IDC_PASSWORD, EM_LIMITTEXT, 2, 0);
    // The lower limit applies at once to the text already there, not just to what is typed later.
    GetDlgItemText(dialog_, IDC_PASSWORD, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "ab");
    SendDlgItemMessage(dialog_, IDC_PASSWORD, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(FindControlState(Item(IDC_PASSWORD))->limit, kMostEditText);
    // A label's text is its own, and setting it reports nothing.
    harness.commands.clear();
    SetDlgItemText(dialog_, IDC_PASSWORDLABEL, "Kennwort:");
    GetDlgItemText(dialog_, IDC_PASSWORDLABEL, buffer, sizeof buffer);
    // "Kennwort:" has 9 characters; the buffer of 8 bytes takes 7 and the zero.
    EXPECT_STREQ(buffer, "Kennwor");
    EXPECT_TRUE(harness.commands.empty());
}

TEST_F(DialogManagerTest, SelectionIsClampedToTheTextAndASetTextStartsAtItsStart) {
    ASSERT_TRUE(Open(IDD_GETPASSWORD));
    SetDlgItemText(dialog_, IDC_PASSWORD, "secret");
    struct Case {
        int start, end;
        int selectionStart, selectionEnd;
    };
    const Case cases[] = {{0, -1, 0, 6}, {2, 4, 2, 4},  {-5, 3, 0, 3},
                          {4, 2, 4, 4},  {9, 12, 6, 6}, {1, 99, 1, 6}};
    for (const Case& c : cases) {
        SendDlgItemMessage(dialog_, IDC_PASSWORD, EM_SETSEL, 0,
                           LPARAM(MAKELONG(WORD(c.start), WORD(c.end))));
        const ControlState* state = FindControlState(Item(IDC_PASSWORD));
        EXPECT_EQ(state->selectionStart, c.selectionStart) << c.start << "," << c.end;
        EXPECT_EQ(state->selectionEnd, c.selectionEnd) << c.start << "," << c.end;
    }
    // Setting the text puts the caret at its start with nothing selected, so that the
    // field shows the text from its first character; the widget is told.
    SendDlgItemMessage(dialog_, IDC_PASSWORD, EM_SETSEL, 0, LPARAM(MAKELONG(2, 5)));
    harness.changes.clear();
    SetDlgItemText(dialog_, IDC_PASSWORD, "another secret");
    const ControlState* state = FindControlState(Item(IDC_PASSWORD));
    EXPECT_EQ(state->selectionStart, 0);
    EXPECT_EQ(state->selectionEnd, 0);
    EXPECT_EQ(harness.changes, (std::vector<std::pair<HWND, ControlChange>>{
                                   {Item(IDC_PASSWORD), ControlChange::Text}}));
}

TEST_F(DialogManagerTest, IconsAreKeptByTheirStaticAndForgottenWithIt) {
    ASSERT_TRUE(Open(IDD_GETPASSWORD));
    // Made-up handles that are just stored and compared; no icon is behind them.
    HICON first = reinterpret_cast<HICON>(uintptr_t(0x10));
    HICON second = reinterpret_cast<HICON>(uintptr_t(0x20));
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_DIALOGICON, STM_GETICON, 0, 0), 0);
    // Setting an icon answers the one that it replaces: 0 for the first, then the first for the
    // second.
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_DIALOGICON, STM_SETICON, WPARAM(first), 0), 0);
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_DIALOGICON, STM_SETICON, WPARAM(second), 0),
              LRESULT(first));
    EXPECT_EQ(SendDlgItemMessage(dialog_, IDC_DIALOGICON, STM_GETICON, 0, 0), LRESULT(second));
    // The handle is fetched before the dialog goes, because it could not be looked up by id
    // afterwards.
    HWND icon = Item(IDC_DIALOGICON);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
    EXPECT_EQ(FindControlState(icon), nullptr);
}

TEST_F(DialogManagerTest, FocusAskedForBeforeShowingArrivesAsTheDialogShows) {
    ASSERT_TRUE(Open(IDD_CHANGEPASSWORD));
    SetDlgItemText(dialog_, IDC_NEW_PASSWORD, "old");
    // Stands for a focus asked for while the dialog was still hidden.
    FindWindowRecord(dialog_)->pendingFocus = Item(IDC_NEW_PASSWORD);
    SetKeyboardFocus(nullptr);
    ApplyPendingFocus(dialog_);
    EXPECT_EQ(FocusId(), IDC_NEW_PASSWORD);
    // The focus arrives as it would by Tab, with all three characters of "old" selected.
    EXPECT_EQ(FindControlState(Item(IDC_NEW_PASSWORD))->selectionEnd, 3);
    // Cleared once used; otherwise showing the dialog again would take the focus away from
    // wherever the user had put it.
    EXPECT_EQ(FindWindowRecord(dialog_)->pendingFocus, nullptr);
    SetKeyboardFocus(nullptr);
    ApplyPendingFocus(dialog_); // once only
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(DialogManagerTest, TheWindowSystemsCloseIsTheSystemMenusUnlessCloseIsGreyed) {
    ASSERT_TRUE(Open(IDD_GETPASSWORD));
    DialogCloseRequested(dialog_); // SC_CLOSE, then WM_CLOSE: Cancel is posted
    std::vector<MSG> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, WPARAM(IDCANCEL));
    // With Close greyed the request ends before WM_CLOSE, so no Cancel is posted.
    FindWindowRecord(dialog_)->closeGrayed = true;
    DialogCloseRequested(dialog_);
    EXPECT_TRUE(Posted().empty());
    // A request without a dialog has to return without doing anything.
    DialogCloseRequested(nullptr);
}

// A dialog opens at its template's rectangle, in dialog units, from its owner's client
// area, or from the primary screen's corner without one or with DS_ABSALIGN.
TEST(DialogPlacementRules, TheTemplatesRectangleFromTheOwnerUnlessAbsolute) {
    // There is no fixture here: placing needs records alone, and the test removes its own at the
    // end.
    HWND owner = NewWindowRecord().handle;
    WindowRecord& foreign = NewWindowRecord();
    // Marks a window of another program, whose client area cannot serve as the origin.
    foreign.foreign = true;
    HWND gone = NewWindowRecord().handle;
    // The handle is kept past its record, as a caller might pass an owner that has since closed.
    DestroyWindowRecord(gone);
    struct Case {
        const char* name;
        DWORD style;
        HWND owner;
        HWND relativeTo;
    };
    const Case cases[] = {
        {"an owner", WS_POPUP, owner, owner},
        {"an owner, absolute", WS_POPUP | DS_ABSALIGN, owner, nullptr},
        {"no owner", WS_POPUP, nullptr, nullptr},
        {"another program's window", WS_POPUP, foreign.handle, nullptr},
        {"an owner no longer there", WS_POPUP, gone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogTemplate dialogTemplate{1, c.style, "", nullptr, 0, 7, -3, 101, 40, nullptr, 0};
        const DialogPlacement place = PlaceDialog(dialogTemplate, c.owner, kUnits);
        EXPECT_EQ(place.relativeTo, c.relativeTo);
        // 6 pixels a character across (a quarter each unit), 13 down (an eighth), rounded.
        EXPECT_EQ(place.x, 11);
        EXPECT_EQ(place.y, -5);
        EXPECT_EQ(place.width, 152);
        EXPECT_EQ(place.height, 65);
    }
    DestroyWindowRecord(owner);
    DestroyWindowRecord(foreign.handle);
}

TEST(MessageBoxRules, ButtonsDefaultAndCloseAnswerOfEachStyle) {
    struct Case {
        const char* name;
        UINT style;
        std::vector<int> buttons;
        int defaultButton;
        int closeAnswer;
    };
    // Closing the box answers Cancel where there is such a button and otherwise the first one, so
    // Yes for a yes-no box. A default beyond the last button falls back to the first, as the third
    // of two does. Icon bits change neither the buttons nor the answers.
    const Case cases[] = {
        {"OK", MB_OK | MB_ICONHAND, {IDOK}, IDOK, IDOK},
        {"OK, Cancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {"second default", MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {"abort, retry, ignore",
         MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         {IDABORT, IDRETRY, IDIGNORE},
         IDIGNORE,
         IDABORT},
        {"yes, no, cancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {"yes, no", MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, IDYES},
        {"third default of two", MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, IDYES},
        {"retry, cancel", MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        {"an unknown set is OK's", 0x0E, {IDOK}, IDOK, IDOK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxButtons(c.style), c.buttons) << c.name;
        EXPECT_EQ(MessageBoxDefaultButton(c.style), c.defaultButton) << c.name;
        EXPECT_EQ(MessageBoxCloseAnswer(c.style), c.closeAnswer) << c.name;
    }
}

} // namespace
