// Windows found by class and title, a window's words, owner and parent, and its text
// asked of its procedure: on window records alone, with no windowing system.

#include "platform/core/window_record.h"

#include "platform/messages.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Records made for a test and gone after it.
class Records {
  public:
    // A test may destroy some of its records itself, as the tests with a stale handle do, so each
    // handle is looked up first and only those still on record are destroyed.
    ~Records() {
        for (HWND window : made_) {
            if (FindWindowRecord(window) != nullptr) {
                DestroyWindowRecord(window);
            }
        }
    }
    // The handle is remembered at once, so the record is cleaned up even when an assertion ends
    // the test early. Tests keep the reference while they make more records, and so rely on a
    // record staying where it is as others are added.
    WindowRecord& Make() {
        WindowRecord& record = NewWindowRecord();
        made_.push_back(record.handle);
        return record;
    }

  private:
    std::vector<HWND> made_;
};

// The three flags default to false, so the row of a plain top-level window needs only the first
// four values.
struct Listed {
    const char* name;
    const char* className;
    const char* title;
    uint64_t zOrder;
    bool child = false;
    bool destroying = false;
    bool foreign = false;
};

TEST(FindWindowTest, TheNewestTopLevelWindowOfThatClassAndTitle) {
    // Of the windows that may be found, "dialog" is highest at 5 and "saver" next at 3. The child
    // at 9, the closing one at 8 and the foreign one at 7 stand above both, so failing to skip one
    // of them would change an answer.
    const Listed listed[] = {
        {"saver", "Plimora", "Screen Saver", 3},
        {"older saver", "Plimora", "Screen Saver", 1},
        {"settings", "Plimora", "Settings", 2},
        {"dialog", "#32770", "Screen Saver", 5},
        {"control", "Plimora", "Screen Saver", 9, true},
        {"closing", "Plimora", "Screen Saver", 8, false, true},
        {"host", "Plimora", "Screen Saver", 7, false, false, true},
    };
    Records records;
    std::map<HWND, std::string> names;
    HWND parent = records.Make().handle;
    for (const Listed& l : listed) {
        WindowRecord& record = records.Make();
        record.className = l.className;
        record.title = l.title;
        record.zOrder = l.zOrder;
        record.parent = l.child ? parent : nullptr;
        record.destroying = l.destroying;
        record.foreign = l.foreign;
        names[record.handle] = l.name;
    }
    // Height 0 puts the parent beneath every listed window, so it is found only when its class is
    // asked for. Its title stays as it was made, which is the empty title of the last case.
    FindWindowRecord(parent)->zOrder = 0;
    FindWindowRecord(parent)->className = "Parent";
    names[parent] = "parent";

    struct Case {
        const char* className;
        const char* title;
        const char* found; // null: none
    };
    // Without a class the dialog at 5 beats the saver at 3; with "Plimora" the choice is among 3,
    // 1 and 2. "Plimor" shows that the beginning of a class name is no match.
    const Case cases[] = {
        {"Plimora", "Screen Saver", "saver"},
        {"PLIMORA", "Screen Saver", "saver"}, // class names in any case
        {"plimora", "Settings", "settings"},
        {"Plimora", "screen saver", nullptr}, // titles exactly
        {"Plimora", nullptr, "saver"},
        {nullptr, "Screen Saver", "dialog"},
        {nullptr, nullptr, "dialog"},
        {"#32770", "Settings", nullptr},
        {"Plimor", nullptr, nullptr},
        {"Parent", "", "parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className != nullptr ? c.className : "(any)") + " / " +
                     (c.title != nullptr ? c.title : "(any)"));
        HWND found = FindWindow(c.className, c.title);
        // A window missing from the map would come back with an empty name, which equals no
        // expected one, so a stray window fails the case too.
        EXPECT_EQ(found != nullptr ? names[found] : "none", c.found != nullptr ? c.found : "none");
    }
}

TEST(FindWindowTest, OfTwoAtTheSameHeightTheLaterMadeIsFound) {
    Records records;
    WindowRecord& first = records.Make();
    WindowRecord& second = records.Make();
    first.className = second.className = "Twin";
    first.zOrder = second.zOrder = 4;
    // With both at 4 the order of making decides; a single step up to 5 is then enough to put the
    // first window on top again.
    EXPECT_EQ(FindWindow("Twin", nullptr), second.handle);
    first.zOrder = 5;
    EXPECT_EQ(FindWindow("Twin", nullptr), first.handle);
}

TEST(WindowWordsTest, StyleOwnerParentAndNumberOfAWindow) {
    Records records;
    WindowRecord& owner = records.Make();
    WindowRecord& dialog = records.Make();
    WindowRecord& control = records.Make();
    dialog.owner = owner.handle;
    dialog.instance = reinterpret_cast<HINSTANCE>(uintptr_t(0x2000));
    dialog.style = WS_POPUP | WS_CAPTION;
    dialog.exStyle = WS_EX_DLGMODALFRAME;
    control.parent = dialog.handle;
    control.id = -2; // a control's number is a word
    control.style = WS_CHILD | WS_TABSTOP;
    control.visible = true;
    control.enabled = false;
    // The handle belonged to a real record and outlives it, so the rows that use it show what the
    // calls answer for a window that is gone.
    const HWND stale = records.Make().handle;
    DestroyWindowRecord(stale);

    struct Case {
        const char* name;
        uintptr_t value;
        uintptr_t expected;
    };
    // Both helpers bring their results to one integer type, so that words, handles and styles can
    // share a table.
    auto word = [](HWND window, int index) { return uintptr_t(GetWindowWord(window, index)); };
    auto handle = [](HWND window) { return reinterpret_cast<uintptr_t>(window); };
    // Each value is read while the table is built; the loop only compares. The control's stored
    // style has neither WS_VISIBLE nor WS_DISABLED: both come from the record's flags. Its number
    // -2, cut to 16 bits, is 0x10000 - 2 = 0xFFFE.
    const Case cases[] = {
        {"hidden, enabled style", GetWindowLong(dialog.handle, GWL_STYLE), WS_POPUP | WS_CAPTION},
        {"visible, disabled style", GetWindowLong(control.handle, GWL_STYLE),
         WS_CHILD | WS_TABSTOP | WS_VISIBLE | WS_DISABLED},
        {"extended style", GetWindowLong(dialog.handle, GWL_EXSTYLE), WS_EX_DLGMODALFRAME},
        {"other long", GetWindowLong(dialog.handle, GWW_ID), 0},
        {"stale window's style", GetWindowLong(stale, GWL_STYLE), 0},
        {"instance", word(dialog.handle, GWW_HINSTANCE), 0x2000},
        {"a dialog's owner as its parent word", word(dialog.handle, GWW_HWNDPARENT),
         handle(owner.handle)},
        {"a control's parent", word(control.handle, GWW_HWNDPARENT), handle(dialog.handle)},
        {"number", word(control.handle, GWW_ID), 0xFFFE},
        {"other word", word(control.handle, GWL_STYLE), 0},
        {"stale window's number", word(stale, GWW_ID), 0},
        {"owner", handle(GetWindow(dialog.handle, GW_OWNER)), handle(owner.handle)},
        {"a control has no owner", handle(GetWindow(control.handle, GW_OWNER)), 0},
        {"other relation", handle(GetWindow(dialog.handle, GW_OWNER + 1)), 0},
        {"parent of a dialog: its owner", handle(GetParent(dialog.handle)), handle(owner.handle)},
        {"parent of a control", handle(GetParent(control.handle)), handle(dialog.handle)},
        {"parent of a window on its own", handle(GetParent(owner.handle)), 0},
        {"parent of a stale window", handle(GetParent(stale)), 0},
        {"live window", uintptr_t(IsWindow(control.handle)), 1},
        {"stale window", uintptr_t(IsWindow(stale)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
}

TEST(WindowWordsTest, CallWindowProcHandsOnEveryParameter) {
    // Static, because only a lambda without captures converts to a plain WNDPROC, and such a
    // lambda can still write to static variables.
    static HWND seenWindow;
    static UINT seenMessage;
    static WPARAM seenWord;
    static LPARAM seenLong;
    WNDPROC procedure = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        seenWindow = window;
        seenMessage = message;
        seenWord = wParam;
        seenLong = lParam;
        return -7;
    };
    // No record is made for this handle, so the call has to go to the procedure it is given and
    // not to one looked up from the window.
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x5550));
    EXPECT_EQ(CallWindowProc(procedure, window, WM_TIMER, 3, -4), -7);
    EXPECT_EQ(seenWindow, window);
    EXPECT_EQ(seenMessage, WM_TIMER);
    EXPECT_EQ(seenWord, WPARAM(3));
    EXPECT_EQ(seenLong, LPARAM(-4));
    EXPECT_EQ(CallWindowProc(nullptr, window, WM_TIMER, 3, -4), 0);
}

using WindowTextTest = ::testing::Test;

// A field that keeps its own text and answers for it, as a control procedure does.
std::string fieldText;
// The brackets are added here and nowhere else, so a text that comes back with them must have come
// from this procedure and not from the record's title.
LRESULT FieldProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        fieldText = "[" + std::string(reinterpret_cast<const char*>(lParam)) + "]";
        return 1;
    case WM_GETTEXT: {
        // The word parameter is the size of the buffer with its closing zero: a size of 4 leaves
        // room for 3 characters. The answer is the number copied, without the zero.
        size_t n = std::min(fieldText.size(), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), fieldText.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(fieldText.size());
    default:
        return 0;
    }
}

TEST_F(WindowTextTest, TheTextIsAskedOfTheWindowItself) {
    Records records;
    WindowRecord& field = records.Make();
    field.procedure = &FieldProcedure;

    SetWindowText(field.handle, "Tresk");
    EXPECT_EQ(fieldText, "[Tresk]");
    SetWindowText(field.handle, nullptr); // no text is the empty one
    EXPECT_EQ(fieldText, "[]");
    SetWindowText(field.handle, "Pal\xE9tte");
    // Seven characters, with \xE9 as a single byte, and the two brackets make 9.
    EXPECT_EQ(GetWindowTextLength(field.handle), 9);

    char buffer[16];
    EXPECT_EQ(GetWindowText(field.handle, buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "[Pal\xE9tte]");
    EXPECT_EQ(GetWindowText(field.handle, buffer, 4), 3);
    EXPECT_STREQ(buffer, "[Pa");
}

TEST_F(WindowTextTest, AWindowThatCannotAnswerLeavesTheBufferEmpty) {
    Records records;
    WindowRecord& silent = records.Make(); // no procedure
    const HWND stale = records.Make().handle;
    DestroyWindowRecord(stale);
    for (HWND window : {silent.handle, stale}) {
        // The buffer starts with text in it, so finding it empty afterwards proves that the call
        // wrote the closing zero although no procedure answered.
        char buffer[8] = "garbage";
        EXPECT_EQ(GetWindowText(window, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(GetWindowTextLength(window), 0);
    }
    char untouched[4] = "abc";
    EXPECT_EQ(GetWindowText(silent.handle, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc"); // a buffer of no size is not written
}

} // namespace
