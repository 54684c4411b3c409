// Where queued input goes: keys to the focus at the moment they are taken, mouse input
// to the window that received it, nothing to a disabled window.
#include "platform/core/input_routing.h"
#include "platform/core/window_record.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A saver window with a prompt owned by it; the prompt holds a field and a button.
struct Desktop {
    HWND saver, prompt, field, button;
    Desktop() {
        saver = NewWindowRecord().handle;
        prompt = NewWindowRecord().handle;
        FindWindowRecord(prompt)->owner = saver;
        field = Child(prompt);
        button = Child(prompt);
        SetKeyboardFocus(nullptr);
        SetActiveTopLevel(nullptr);
    }
    ~Desktop() {
        for (HWND window : {button, field, prompt, saver}) {
            if (FindWindowRecord(window) != nullptr) {
                DestroyWindowRecord(window);
            }
        }
    }
    static HWND Child(HWND parent) {
        WindowRecord& record = NewWindowRecord();
        record.parent = parent;
        return record.handle;
    }
    void Disable(HWND window) { FindWindowRecord(window)->enabled = false; }
};

enum class Who { None, Saver, Prompt, Field, Button };

HWND Pick(const Desktop& d, Who who) {
    switch (who) {
    case Who::Saver:
        return d.saver;
    case Who::Prompt:
        return d.prompt;
    case Who::Field:
        return d.field;
    case Who::Button:
        return d.button;
    default:
        return nullptr;
    }
}

struct RoutingCase {
    const char* name;
    UINT message;
    Who received, focus, active;
    std::vector<Who> disabled;
    bool destroyFocus;
    Who expected;
};

const RoutingCase kCases[] = {
    {"key to the focused field whichever window received it",
     WM_KEYDOWN,
     Who::Saver,
     Who::Field,
     Who::Prompt,
     {Who::Saver},
     false,
     Who::Field},
    {"character follows the key to the focus",
     WM_CHAR,
     Who::Saver,
     Who::Field,
     Who::Prompt,
     {},
     false,
     Who::Field},
    {"system key and its release likewise",
     WM_SYSKEYUP,
     Who::Saver,
     Who::Button,
     Who::Prompt,
     {},
     false,
     Who::Button},
    {"key to the saver while it has the focus",
     WM_KEYDOWN,
     Who::Saver,
     Who::Saver,
     Who::Saver,
     {},
     false,
     Who::Saver},
    {"focus moved on since the key was received",
     WM_KEYUP,
     Who::Field,
     Who::Button,
     Who::Prompt,
     {},
     false,
     Who::Button},
    {"focus in a disabled window: the active window",
     WM_KEYDOWN,
     Who::Saver,
     Who::Saver,
     Who::Prompt,
     {Who::Saver},
     false,
     Who::Prompt},
    {"focus gone: the active window",
     WM_KEYDOWN,
     Who::Saver,
     Who::Field,
     Who::Prompt,
     {},
     true,
     Who::Prompt},
    {"neither focus nor active window: the receiver",
     WM_KEYDOWN,
     Who::Saver,
     Who::None,
     Who::None,
     {},
     false,
     Who::Saver},
    {"a disabled control's key goes to its active dialog",
     WM_KEYDOWN,
     Who::Saver,
     Who::Field,
     Who::Prompt,
     {Who::Field},
     false,
     Who::Prompt},
    {"nothing takes it: dropped",
     WM_KEYDOWN,
     Who::Saver,
     Who::Saver,
     Who::Saver,
     {Who::Saver},
     false,
     Who::None},
    {"mouse input stays with its receiver",
     WM_LBUTTONDOWN,
     Who::Prompt,
     Who::Field,
     Who::Saver,
     {},
     false,
     Who::Prompt},
    {"mouse input to a disabled owner is dropped",
     WM_MOUSEMOVE,
     Who::Saver,
     Who::Field,
     Who::Prompt,
     {Who::Saver},
     false,
     Who::None},
    {"mouse input to a control of a disabled dialog is dropped",
     WM_RBUTTONDOWN,
     Who::Button,
     Who::Field,
     Who::Prompt,
     {Who::Prompt},
     false,
     Who::None},
    {"a posted message is not input: it keeps its window",
     WM_CLOSE,
     Who::Saver,
     Who::Field,
     Who::Prompt,
     {Who::Saver},
     false,
     Who::Saver},
};

TEST(InputRouting, EachInputGoesWhereTheRuleSays) {
    for (const RoutingCase& c : kCases) {
        Desktop d;
        SetKeyboardFocus(Pick(d, c.focus));
        SetActiveTopLevel(Pick(d, c.active));
        for (Who who : c.disabled) {
            d.Disable(Pick(d, who));
        }
        if (c.destroyFocus) {
            DestroyWindowRecord(Pick(d, c.focus));
        }
        EXPECT_EQ(InputTarget(Pick(d, c.received), c.message), Pick(d, c.expected)) << c.name;
    }
}

// The prompt opening over the saver: keys queued at the saver before it opened all reach
// its field, in order, once the focus is there.
TEST(InputRouting, KeysQueuedBeforeThePromptOpensReachItsField) {
    Desktop d;
    SetActiveTopLevel(d.saver);
    SetKeyboardFocus(d.saver);
    EXPECT_EQ(InputTarget(d.saver, WM_KEYDOWN), d.saver); // the key that opens the prompt
    // Opening it disables the saver and puts the focus into the field.
    d.Disable(d.saver);
    FocusLeavesDisabled(d.saver);
    EXPECT_EQ(KeyboardFocus(), nullptr);
    SetActiveTopLevel(d.prompt);
    SetKeyboardFocus(d.field);
    for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
        EXPECT_EQ(InputTarget(d.saver, message), d.field);
    }
    // The notice over the prompt disables the prompt: the focus leaves the field.
    d.Disable(d.prompt);
    FocusLeavesDisabled(d.prompt);
    EXPECT_EQ(KeyboardFocus(), nullptr);
    // Disabling a window the focus is not in leaves the focus.
    SetKeyboardFocus(d.saver);
    FocusLeavesDisabled(d.prompt);
    EXPECT_EQ(KeyboardFocus(), d.saver);
}

TEST(InputRouting, GoneWindowsAreNeitherFocusNorActive) {
    Desktop d;
    SetKeyboardFocus(d.field);
    SetActiveTopLevel(d.prompt);
    DestroyWindowRecord(d.field);
    DestroyWindowRecord(d.prompt);
    EXPECT_EQ(KeyboardFocus(), nullptr);
    EXPECT_EQ(ActiveTopLevel(), nullptr);
    EXPECT_FALSE(TakesInput(d.field));
    EXPECT_TRUE(TakesInput(d.saver));
}

} // namespace
