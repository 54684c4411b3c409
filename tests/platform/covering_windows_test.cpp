// Windows that cover the screen and what they own: the owner walk, whether a modal window
// over them is modal for the windowing system, and which native input their disabled
// windows refuse.
#include "platform/core/window_record.h"
#include "platform/core/window_system.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The saver covering the screen, its password prompt with a field, a message box over the
// prompt; beside them an ordinary window with a dialog of its own.
struct Desktop {
    // The handles are linked in two ways: box leads to prompt and prompt to saver through the
    // owner field, while field hangs on prompt through its parent field. The pair plain and dialog
    // has no link to the saver.
    HWND saver, prompt, field, box, plain, dialog;
    Desktop() {
        saver = Top(nullptr);
        // Only this record gets the flag, so plain and dialog serve as the counterexample in each
        // test.
        FindWindowRecord(saver)->coversScreen = true;
        prompt = Top(saver);
        field = NewWindowRecord().handle;
        // The owner is left unset here, so a walk from the field finds the saver only by going up
        // to the prompt first.
        FindWindowRecord(field)->parent = prompt;
        box = Top(prompt);
        plain = Top(nullptr);
        dialog = Top(plain);
    }
    ~Desktop() {
        // Owned windows go before their owners, the reverse of the order of creation.
        for (HWND window : {dialog, plain, box, field, prompt, saver}) {
            DestroyWindowRecord(window);
        }
    }
    static HWND Top(HWND owner) {
        WindowRecord& record = NewWindowRecord();
        record.owner = owner;
        return record.handle;
    }
    // Clears the flag of this one record: disabling the prompt leaves its field marked enabled.
    // The handle must belong to a live record.
    void Disable(HWND window) { FindWindowRecord(window)->enabled = false; }
};

TEST(CoveringWindows, OwnersAreWalkedFromTheTopLevelWindow) {
    Desktop d;
    struct Case {
        const char* name;
        HWND window, expected;
    } cases[] = {
        {"the covering window itself", d.saver, d.saver},
        {"a window it owns", d.prompt, d.saver},
        {"a control of that window", d.field, d.saver},
        {"owned through another owned window", d.box, d.saver},
        {"an ordinary window", d.plain, nullptr},
        {"a dialog over an ordinary window", d.dialog, nullptr},
        {"no window", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoveringOwnerOf(c.window), c.expected) << c.name;
        // One column checks both functions, since a window is modal for the windowing system
        // exactly when the walk finds no covering owner. The null window therefore counts as
        // modal.
        EXPECT_EQ(ModalForWindowingSystem(c.window), c.expected == nullptr) << c.name;
    }
}

TEST(CoveringWindows, AnOwnerLoopBelongsToNoCoveringWindow) {
    Desktop d;
    // Neither of the two covers the screen, so a walk that ended only at a null owner would circle
    // between them forever.
    FindWindowRecord(d.plain)->owner = d.dialog; // the dialog owns its own owner
    EXPECT_EQ(CoveringOwnerOf(d.dialog), nullptr);
    EXPECT_TRUE(ModalForWindowingSystem(d.dialog));
    // A chain longer than the walk goes, ending at a covering window, is taken as a loop.
    std::vector<HWND> chain{d.saver};
    // Index 0 is the saver, so chain[i] is i owner links away from it: chain[10] is still
    // resolved, chain[70] is not.
    for (int i = 0; i < 70; ++i) {
        chain.push_back(Desktop::Top(chain.back()));
    }
    EXPECT_EQ(CoveringOwnerOf(chain[10]), d.saver);
    EXPECT_EQ(CoveringOwnerOf(chain.back()), nullptr);
    // The decrement follows the comparison, so the body sees 70 down to 1. The saver at index 0 is
    // left for the Desktop destructor.
    for (size_t i = chain.size(); i-- > 1;) {
        DestroyWindowRecord(chain[i]);
    }
}

TEST(CoveringWindows, DisabledOwnedWindowsRefuseNativeInput) {
    // The table is built before any Desktop exists, so it names windows by role and pick turns
    // each role into a handle of the current one.
    enum class Who { Saver, Prompt, Field, Plain, None };
    struct Case {
        const char* name;
        Who window;
        NativeInput input;
        // Decides the key cases on the disabled saver: at the surface the key passes, elsewhere it
        // is refused. A pointer is refused even at the surface.
        bool atSurface;
        std::vector<Who> disabled;
        bool refused;
    } cases[] = {
        {"pointer on the disabled prompt",
         Who::Prompt,
         NativeInput::Pointer,
         false,
         {Who::Prompt},
         true},
        {"key to the disabled prompt", Who::Prompt, NativeInput::Key, false, {Who::Prompt}, true},
        {"pointer on a field of the disabled prompt",
         Who::Field,
         NativeInput::Pointer,
         false,
         {Who::Prompt},
         true},
        {"pointer on a disabled field of an enabled prompt",
         Who::Field,
         NativeInput::Pointer,
         false,
         {Who::Field},
         true},
        {"pointer on the enabled prompt", Who::Prompt, NativeInput::Pointer, false, {}, false},
        {"key on the disabled saver's surface passes",
         Who::Saver,
         NativeInput::Key,
         true,
         {Who::Saver},
         false},
        {"pointer on the disabled saver's surface",
         Who::Saver,
         NativeInput::Pointer,
         true,
         {Who::Saver},
         true},
        {"key to the disabled saver's other widgets",
         Who::Saver,
         NativeInput::Key,
         false,
         {Who::Saver},
         true},
        {"a disabled window that no covering window owns",
         Who::Plain,
         NativeInput::Pointer,
         false,
         {Who::Plain},
         false},
        {"input to no window", Who::None, NativeInput::Pointer, false, {}, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so windows disabled by one row are enabled again in the next.
        Desktop d;
        auto pick = [&](Who who) {
            return who == Who::Saver    ? d.saver
                   : who == Who::Prompt ? d.prompt
                   : who == Who::Field  ? d.field
                   : who == Who::Plain  ? d.plain
                                        : nullptr;
        };
        for (Who who : c.disabled) {
            d.Disable(pick(who));
        }
        EXPECT_EQ(RefusesNativeInput(pick(c.window), c.input, c.atSurface), c.refused) << c.name;
    }
}

} // namespace
