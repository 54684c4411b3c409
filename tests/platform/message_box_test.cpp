// Message boxes as the dialog manager builds and runs them, with no windowing system: the
// template made from a style and a text, where the box opens, and what the dialog
// manager's keys answer in it.

#include "platform/core/dialog_driver.h"
#include "platform/core/dialog_manager.h"
#include "platform/core/loop_driver.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_driver.h"
#include "platform/core/window_record.h"

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/window_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A control of a template as a test reads it.
struct Row {
    // Control kind as the template gives it; the rows below use only Static and Button.
    ControlClass kind;
    DWORD style;
    std::string text;
    // The number a pressed button answers with; the icon row expects 20 and the text row -1, so
    // neither can be confused with a button's answer.
    int id;
    // Position and size in dialog units, not pixels: in the system font 6 pixels across make 4
    // units and 13 pixels down make 8.
    int x, y, cx, cy;
    // Memberwise, so that whole vectors of rows can be compared: a control too many, one out of
    // order or one wrong style bit fails the case.
    bool operator==(const Row&) const = default;
};

// Copies the controls in template order, which the comparison depends on. The texts are copied
// into strings, so the rows stay valid after the layout that owns the template is gone.
std::vector<Row> RowsOf(const DialogTemplate& t) {
    std::vector<Row> rows;
    for (size_t i = 0; i < t.controlCount; ++i) {
        const DialogControl& c = t.controls[i];
        // A std::string cannot be built from a null pointer, so a control without text reads as an
        // empty one.
        rows.push_back(
            {c.kind, c.style, c.text != nullptr ? c.text : "", c.id, c.x, c.y, c.cx, c.cy});
    }
    return rows;
}

// Joins the words with single spaces, so a count of n gives 5n - 1 characters. Nine words are 44
// and fit a line of 46; ten would be 49 and do not, which is where the wrapping case gets its 176
// units (264 pixels).
std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "abcd" : " abcd";
    }
    return text;
}

// SS_NOPREFIX keeps an ampersand in the message as a plain character, where a static control would
// otherwise take it for a mnemonic mark.
constexpr DWORD kText = SS_LEFT | SS_NOPREFIX | WS_VISIBLE;
constexpr DWORD kIcon = SS_ICON | WS_VISIBLE;
// The buttons differ only in which one is the default. WS_GROUP is not included here: the rows add
// it to the first button alone, so that all the buttons form one group for the arrow keys.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// Without a driver the box is laid out in the system font: 6 pixels a character across,
// 13 down, every character as wide as the next; the screen 640 pixels wide, so that a
// line takes at most 185 units (278 pixels, 46 characters). The icon is 22 units across
// and 20 down, the margins 6 across and 5 down, the buttons 46 x 13 with 4 between them.
TEST(MessageBoxTemplate, BuiltFromTheStyleAndTheText) {
    // Drivers are global, so both are emptied first; one left from an earlier test would change
    // the measured text or the screen width, and with them every number below.
    InstallDialogDriver({});
    InstallWindowDriver({});
    struct Case {
        const char* name;
        UINT style;
        std::string text;
        const char* caption;
        // In the expected order: the icon if there is one, the text, then the buttons from left to
        // right.
        std::vector<Row> controls;
        int width, height;
    };
    // First case: the text starts at 38, so the width is 38 + 60 + 6 = 104. The icon (20) is
    // taller than the text (8), so the button is at 5 + 20 + 5 = 30 and the height is 30 + 13 + 5
    // = 48; the button ends at the right margin, 104 - 6 - 46 = 52. In the third case the buttons
    // decide the width: 3 x 46 + 2 x 4 + 2 x 6 = 158, more than the 38 + 72 + 6 = 116 of the text.
    // In the fourth the caption does: 160 units and 40 more give 200.
    const Case cases[] = {
        {"a short text beside its icon, one button",
         MB_ICONHAND,
         "Wrong password.", // 90 pixels: 60 units
         "Change Password",
         {{ControlClass::Static, kIcon, "#32513", 20, 6, 5, 22, 20},
          {ControlClass::Static, kText, "Wrong password.", -1, 38, 5, 60, 8},
          {ControlClass::Button, kDefault | WS_GROUP, "OK", IDOK, 52, 30, 46, 13}},
         104,
         48},
        {"a long text wraps at the longest line, the buttons at the right",
         MB_OKCANCEL,
         Words(20), // lines of 9, 9 and 2 words: 44 characters at most
         "Tresk",
         {{ControlClass::Static, kText, Words(20), -1, 6, 5, 176, 24},
          {ControlClass::Button, kDefault | WS_GROUP, "OK", IDOK, 86, 34, 46, 13},
          {ControlClass::Button, kButton, "Cancel", IDCANCEL, 136, 34, 46, 13}},
         188,
         52},
        {"lines broken by the text, the third button the default",
         MB_ABORTRETRYIGNORE | MB_ICONQUESTION | MB_DEFBUTTON3,
         "Not enough memory.\n\nTry again.", // three lines of 18 characters at most
         "",
         {{ControlClass::Static, kIcon, "#32514", 20, 6, 5, 22, 20},
          {ControlClass::Static, kText, "Not enough memory.\n\nTry again.", -1, 38, 5, 72, 24},
          {ControlClass::Button, kButton | WS_GROUP, "&Abort", IDABORT, 6, 34, 46, 13},
          {ControlClass::Button, kButton, "&Retry", IDRETRY, 56, 34, 46, 13},
          {ControlClass::Button, kDefault, "&Ignore", IDIGNORE, 106, 34, 46, 13}},
         158,
         52},
        {"the caption and its title bar widen the box; an unknown icon shows none",
         MB_YESNO | 0x70,
         "Hi",
         "A caption of forty characters, no fewer!", // 240 pixels: 160 units
         {{ControlClass::Static, kText, "Hi", -1, 6, 5, 8, 8},
          {ControlClass::Button, kDefault | WS_GROUP, "&Yes", IDYES, 98, 18, 46, 13},
          {ControlClass::Button, kButton, "&No", IDNO, 148, 18, 46, 13}},
         200,
         36},
        {"an empty text is a line high; an unknown button set is OK's",
         0x0E | MB_ICONASTERISK,
         "",
         nullptr, // "Error"
         {{ControlClass::Static, kIcon, "#32516", 20, 6, 5, 22, 20},
          {ControlClass::Static, kText, "", -1, 38, 5, 0, 8},
          {ControlClass::Button, kDefault | WS_GROUP, "OK", IDOK, 8, 30, 46, 13}},
         60, // the caption "Error" is the widest
         48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageBoxLayout layout(c.text.c_str(), c.caption, c.style);
        const DialogTemplate& t = layout.Template();
        EXPECT_EQ(RowsOf(t), c.controls);
        EXPECT_EQ(t.cx, c.width);
        EXPECT_EQ(t.cy, c.height);
        // A null caption is replaced by "Error", while an empty one, as in the third case, stays
        // empty.
        EXPECT_STREQ(t.caption, c.caption != nullptr ? c.caption : "Error");
        EXPECT_EQ(t.fontName, nullptr) << "the desktop's own font";
        EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN);
    }
}

// A driver's font: the box follows what it measures, and wraps at the units it gives.
TEST(MessageBoxTemplate, SizedByTheDriversFont) {
    // Static so that the lambda below can write it without a capture; set again by hand because a
    // static keeps its value if the test is repeated in one process.
    static int wrapAskedFor;
    wrapAskedFor = 0;
    DialogDriver dialogs;
    // A base of 8 x 16 makes a unit 2 pixels both ways, since 4 units span the base width and 8
    // its height.
    dialogs.fontUnits = [](const DialogTemplate&) { return DialogUnits{8, 16}; };
    dialogs.measureText = [](const DialogTemplate&, const char* text, int wrapWidth) {
        // Only the message itself is recorded, so that measuring another text, such as the
        // caption, cannot overwrite the wrap width.
        if (std::string(text) == "the text") {
            wrapAskedFor = wrapWidth;
            // Odd on purpose: 301 / 2 and 49 / 2 must round up to 151 and 25, as rounding down
            // would cut off the last pixel.
            return TextExtent{301, 49}; // 151 units across, 25 down
        }
        // Any other text is 5 units wide, too little for the caption to widen the box beyond its
        // message.
        return TextExtent{10, 16};
    };
    InstallDialogDriver(dialogs);
    InstallWindowDriver({});
    const MessageBoxLayout layout("the text", "c", MB_OK);
    // The template is complete once the layout is constructed, so the driver can go now; it must
    // go before the ASSERT below, which leaves the test at once when it fails.
    InstallDialogDriver({});
    EXPECT_EQ(wrapAskedFor, 370) << "185 units of 2 pixels";
    const DialogTemplate& t = layout.Template();
    ASSERT_EQ(t.controlCount, 2u);
    EXPECT_EQ(t.controls[0].cx, 151);
    EXPECT_EQ(t.controls[0].cy, 25);
    EXPECT_EQ(t.cx, 6 + 151 + 6);
    EXPECT_EQ(t.cy, 5 + 25 + 5 + 13 + 5);
}

// A text far too long for the template's 16-bit rectangles is cut off at their end.
TEST(MessageBoxTemplate, AHugeTextKeepsItsRectanglesInRange) {
    InstallDialogDriver({});
    InstallWindowDriver({});
    // Some 40000 lines of 8 units come to about 320000, far above the 32767 that a 16-bit
    // coordinate holds.
    const std::string text(40000, '\n');
    const MessageBoxLayout layout(text.c_str(), "c", MB_OK);
    const DialogTemplate& t = layout.Template();
    EXPECT_EQ(t.cy, INT16_MAX);
    // A value that wrapped around instead of being held at the limit would show up here as
    // negative.
    for (size_t i = 0; i < t.controlCount; ++i) {
        EXPECT_GE(t.controls[i].y, 0);
        EXPECT_GE(t.controls[i].cy, 0);
    }
}

// ---- running boxes ----

// What happens while a box runs: each time its modal loop waits, the next step.
std::vector<std::function<void()>> steps;
// Index of the step that the next wait runs; a test that fills `steps` anew must set it back to 0.
size_t nextStep = 0;

void RunNextStep(int) {
    if (nextStep < steps.size()) {
        // The index moves on before the step runs, so a wait from within a step gets the following
        // step and not the same one again.
        steps[nextStep++]();
        return;
    }
    ADD_FAILURE() << "the box waited with nothing left to happen";
    // A box nobody answers would wait forever. Marking the topmost modal window as ended turns
    // that hang into the failure reported above; with no modal window there is no record to mark.
    if (WindowRecord* top = FindWindowRecord(TopModal())) {
        top->modalEnded = true;
    }
}

// The outer rectangles that the test's windowing system holds, and where it was asked to
// move a window.
struct Rects {
    HWND owner = nullptr;
    RECT ownerRect{};
    int16_t boxWidth = 0, boxHeight = 0;
    // A corner that no case expects, so a box that was never moved is noticed.
    POINT moved{-1, -1};
};
// Global because the driver's functions capture nothing; SetUp replaces it for each test.
Rects rects;

class MessageBoxRun : public ::testing::Test {
  protected:
    void SetUp() override {
        steps.clear();
        nextStep = 0;
        rects = Rects{};
        InstallDialogDriver({});
        WindowDriver windows;
        // The owner has the rectangle its test chose, and a message box the chosen size at the
        // origin, whatever its template says. For any other window the answer is false, so the
        // rectangle written does not count.
        windows.windowRect = [](HWND window, RECT* rect) {
            if (window == rects.owner) {
                *rect = rects.ownerRect;
                return true;
            }
            *rect = RECT{0, 0, rects.boxWidth, rects.boxHeight};
            return IsMessageBox(window);
        };
        // Records where a box is put and ignores the size. Moves of other windows, such as the
        // controls, succeed without a trace, so they cannot replace the box's corner.
        windows.moveWindow = [](HWND window, int x, int y, int, int) {
            if (IsMessageBox(window)) {
                rects.moved = POINT{int16_t(x), int16_t(y)};
            }
            return true;
        };
        InstallWindowDriver(windows);
        LoopDriver loop;
        // Makes each wait of the modal loop run one scripted step, in place of events from a
        // windowing system.
        loop.handleEvents = &RunNextStep;
        InstallLoopDriver(loop);
    }
    void TearDown() override {
        InstallLoopDriver({});
        InstallWindowDriver({});
        // Still set only when a test ended before destroying its owner itself.
        if (rects.owner != nullptr) {
            DestroyWindowRecord(rects.owner);
        }
        MSG left;
        // The queue outlives the test, so whatever is left in it is thrown away before the next
        // one starts.
        while (TakeMessage(&left)) {
        }
    }
    // Remembers one owner at a time, for windowRect and TearDown. Destroy the previous one before
    // making another, or its record is left behind.
    HWND MakeOwner(RECT rect) {
        WindowRecord& record = NewWindowRecord();
        record.className = "saver";
        record.procedure = DefWindowProc;
        record.visible = true;
        rects.owner = record.handle;
        rects.ownerRect = rect;
        return record.handle;
    }
};

DialogKey Press(DialogKey::Kind kind) {
    return {kind, 0, false, 0};
}
DialogKey Typed(char character, bool alt) {
    return {DialogKey::Kind::Character, character, alt, 0};
}
// Carries no character: F4 is known by its virtual key code alone, together with Alt.
DialogKey AltF4() {
    return {DialogKey::Kind::Character, 0, true, VK_F4};
}

TEST_F(MessageBoxRun, TheDialogManagersKeysAnswerWithTheButtonPressed) {
    using Kind = DialogKey::Kind;
    struct Case {
        const char* name;
        UINT style;
        std::vector<DialogKey> keys;
        int answer;
    };
    // The focus starts at the default button, so Tab in a Yes and No box reaches No, and two
    // arrows in Yes, No and Cancel reach Cancel. Alt+C finds nothing because "Cancel" has no
    // mnemonic; the Escape after it shows that the box is still there to answer.
    const Case cases[] = {
        {"Enter presses the default", MB_OK, {Press(Kind::Enter)}, IDOK},
        {"Enter presses the second default", MB_YESNO | MB_DEFBUTTON2, {Press(Kind::Enter)}, IDNO},
        {"Escape without Cancel is the first button", MB_OK, {Press(Kind::Escape)}, IDOK},
        {"Escape with Cancel is Cancel", MB_OKCANCEL, {Press(Kind::Escape)}, IDCANCEL},
        {"Escape of Yes and No is Yes", MB_YESNO, {Press(Kind::Escape)}, IDYES},
        {"a mnemonic alone", MB_YESNOCANCEL, {Typed('n', false)}, IDNO},
        {"a mnemonic with Alt", MB_ABORTRETRYIGNORE, {Typed('i', true)}, IDIGNORE},
        {"an Alt letter that no button has beeps, and the box stays",
         MB_YESNOCANCEL,
         {Typed('c', true), Press(Kind::Escape)},
         IDCANCEL},
        {"Tab moves the focus, Enter presses the focused button",
         MB_YESNO,
         {Press(Kind::Tab), Press(Kind::Enter)},
         IDNO},
        {"Shift+Tab wraps back",
         MB_RETRYCANCEL,
         {Press(Kind::BackTab), Press(Kind::Enter)},
         IDCANCEL},
        {"an arrow moves within the buttons",
         MB_YESNOCANCEL,
         {Press(Kind::NextInGroup), Press(Kind::NextInGroup), Press(Kind::Enter)},
         IDCANCEL},
        {"the arrow back wraps",
         MB_YESNO,
         {Press(Kind::PreviousInGroup), Press(Kind::Enter)},
         IDNO},
        {"Alt+F4 with Cancel", MB_RETRYCANCEL, {AltF4()}, IDCANCEL},
        {"Alt+F4 without Cancel", MB_ABORTRETRYIGNORE, {AltF4()}, IDABORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One step sends all the keys of a case, so the last of them must end the box: a further
        // wait finds no step and fails.
        steps = {[&] {
            HWND box = TopModal();
            ASSERT_TRUE(IsMessageBox(box));
            EXPECT_EQ(GetFocus(), GetDlgItem(box, MessageBoxDefaultButton(c.style)))
                << "the default button has the focus";
            for (const DialogKey& key : c.keys) {
                // A failed ASSERT leaves only this step, not the test; if the box is still open,
                // the next wait ends it.
                ASSERT_TRUE(DialogManagerKey(box, key, true)) << "the box takes the key";
            }
        }};
        nextStep = 0;
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.style), c.answer);
        EXPECT_EQ(TopModal(), nullptr) << "the box is gone";
    }
}

TEST_F(MessageBoxRun, AClickOrACloseRequestAnswersTheFirstAnswerOnly) {
    struct Case {
        const char* name;
        UINT style;
        std::function<void(HWND)> act;
        int answer;
    };
    // Closing without a button picked answers Cancel where the box has it, else the first button,
    // as Escape does. In the last case EndDialog is refused with 0, and the click after it must
    // still give IDOK and not 42.
    const Case cases[] = {
        {"a click on a button", MB_YESNOCANCEL,
         [](HWND box) {
             ButtonClicked(GetDlgItem(box, IDNO));
             ButtonClicked(GetDlgItem(box, IDYES)); // too late
         },
         IDNO},
        {"the windowing system's close with Cancel", MB_OKCANCEL,
         [](HWND box) { DialogCloseRequested(box); }, IDCANCEL},
        {"the windowing system's close without Cancel", MB_YESNO,
         [](HWND box) { DialogCloseRequested(box); }, IDYES},
        {"the box's window destroyed", MB_RETRYCANCEL, [](HWND box) { DestroyWindow(box); },
         IDCANCEL},
        {"the program's EndDialog is not the box's", MB_OK,
         [](HWND box) {
             EXPECT_EQ(EndDialog(box, 42), 0);
             ButtonClicked(GetDlgItem(box, IDOK));
         },
         IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps = {[&] { c.act(TopModal()); }};
        nextStep = 0;
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.style), c.answer);
    }
}

// Centred over the owner's outer rectangle, or the primary screen (640 x 480 here), by the
// window manager's centring, and kept on the screen.
TEST_F(MessageBoxRun, OpensCentredOverItsOwnerOrTheScreen) {
    struct Case {
        const char* name;
        bool owned;
        RECT owner;
        POINT corner;
    };
    // The corner is the centre less half the box of 200 x 100. The first owner's centre is (300,
    // 250), giving (200, 200); the screen's is (320, 240), giving (220, 190). The third owner
    // would give (500, 400), which is held back to 640 - 200 = 440 and 480 - 100 = 380.
    // Neighbouring cases differ in both coordinates, so a corner left over from the case before
    // cannot pass.
    const Case cases[] = {
        {"over its owner", true, {100, 100, 500, 400}, {200, 200}},
        {"over the screen without one", false, {}, {220, 190}},
        {"kept on the screen", true, {500, 420, 700, 480}, {440, 380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rects.boxWidth = 200;
        rects.boxHeight = 100;
        HWND owner = c.owned ? MakeOwner(c.owner) : nullptr;
        // Closes the box at its first wait, by which time it must already have been placed.
        steps = {[] { PostMessage(TopModal(), WM_CLOSE, 0, 0); }};
        nextStep = 0;
        MessageBox(owner, "text", "caption", MB_OK);
        EXPECT_EQ(rects.moved.x, c.corner.x);
        EXPECT_EQ(rects.moved.y, c.corner.y);
        if (owner != nullptr) {
            DestroyWindowRecord(owner);
            // Cleared so that TearDown does not destroy the same record a second time.
            rects.owner = nullptr;
        }
    }
}

} // namespace
