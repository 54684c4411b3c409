// The message-filter hook chain on its own: the newest hook is asked first and hands the
// message on through DefHookProc; a hook that answers non-zero takes the message out.

#include "platform/core/hook_chain.h"

#include "platform/core/window_record.h"

#include "platform/hook.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each hook notes its name, the code and the message it saw, then answers as told.
std::string seen;
// Each hook keeps the hook that was newest before it, as SetWindowsHook returned it, and gives
// DefHookProc the address of that variable to find whom to ask next.
HOOKPROC nextOfOuter = nullptr;
HOOKPROC nextOfInner = nullptr;
// While this is 0, Inner answers whatever the rest of the chain answered.
LRESULT innerAnswer = 0;
bool outerPassesOn = true;

// Adds one entry such as "inner 0 13;" for a hook called with code 0 and VK_RETURN, which is 13.
// The message arrives as an address in lParam, and a null one is noted with key 0.
void Note(const char* name, int code, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    seen += std::string(name) + " " + std::to_string(code) + " " +
            std::to_string(message != nullptr ? message->wParam : 0) + ";";
}

// Hands the message on before it decides, so hooks behind it are asked even when Inner then takes
// the message with an answer of its own.
LRESULT Inner(int code, WPARAM wParam, LPARAM lParam) {
    Note("inner", code, lParam);
    LRESULT passed = DefHookProc(code, wParam, lParam, &nextOfInner);
    return innerAnswer != 0 ? innerAnswer : passed;
}

// When it does not pass the message on it answers 1 itself, and Inner is never asked.
LRESULT Outer(int code, WPARAM wParam, LPARAM lParam) {
    Note("outer", code, lParam);
    return outerPassesOn ? DefHookProc(code, wParam, lParam, &nextOfOuter) : 1;
}

class HookChainTest : public ::testing::Test {
  protected:
    // The hooks are plain functions and share their state through globals, so each test must start
    // from the same values.
    void SetUp() override {
        seen.clear();
        innerAnswer = 0;
        outerPassesOn = true;
    }
    // The chain outlives a test. Removing a hook that is not installed just answers false, so both
    // can be removed whatever the test left behind.
    void TearDown() override {
        UnhookWindowsHook(WH_MSGFILTER, &Outer);
        UnhookWindowsHook(WH_MSGFILTER, &Inner);
    }
    // The message names no window, so this tries the chain alone, with the code given directly and
    // not worked out from a window.
    static bool Offer(int code, WPARAM key) {
        MSG message{nullptr, WM_KEYDOWN, key, 0, 0, {0, 0}};
        return CallMessageFilter(code, &message);
    }
};

TEST_F(HookChainTest, WithoutAHookNothingIsTaken) {
    EXPECT_FALSE(MessageFilterInstalled());
    EXPECT_FALSE(Offer(MSGF_DIALOGBOX, VK_RETURN));
    // The chain ends at a null next hook or at no pointer to one. Both answer 0, which lets the
    // message through.
    HOOKPROC none = nullptr;
    EXPECT_EQ(DefHookProc(MSGF_DIALOGBOX, 0, 0, &none), 0);
    EXPECT_EQ(DefHookProc(MSGF_DIALOGBOX, 0, 0, nullptr), 0);
}

TEST_F(HookChainTest, OnlyMessageFilterHooksAreInstalled) {
    // A refusal returns null, but so does the first successful installation, so the return value
    // alone proves nothing and the checks below are needed.
    EXPECT_EQ(SetWindowsHook(WH_MSGFILTER + 1, &Inner), nullptr);
    EXPECT_EQ(SetWindowsHook(WH_MSGFILTER, nullptr), nullptr);
    EXPECT_FALSE(MessageFilterInstalled());
    EXPECT_FALSE(Offer(MSGF_DIALOGBOX, VK_RETURN));
    EXPECT_EQ(seen, "");
}

TEST_F(HookChainTest, TheNewestHookIsAskedFirstAndPassesOn) {
    // The order matters: Outer is installed second and so is asked first. Each call returns the
    // hook that was newest until then, null for Inner and Inner for Outer.
    nextOfInner = SetWindowsHook(WH_MSGFILTER, &Inner);
    EXPECT_EQ(nextOfInner, nullptr);
    nextOfOuter = SetWindowsHook(WH_MSGFILTER, &Outer);
    EXPECT_EQ(nextOfOuter, &Inner);
    EXPECT_TRUE(MessageFilterInstalled());

    struct Case {
        const char* name;
        int code;
        LRESULT innerAnswer;
        bool outerPassesOn;
        bool taken;
        const char* seen;
    };
    const Case cases[] = {
        {"both let it through", MSGF_DIALOGBOX, 0, true, false, "outer 0 13;inner 0 13;"},
        {"the inner one takes it", MSGF_MESSAGEBOX, 1, true, true, "outer 1 13;inner 1 13;"},
        {"the outer one takes it first", MSGF_DIALOGBOX, 0, false, true, "outer 0 13;"},
    };
    // In the second case Outer notes the message and passes it on, Inner notes it, gets 0 from the
    // end of the chain and answers 1. That 1 travels back through Outer, so the message is taken
    // although both hooks saw it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        innerAnswer = c.innerAnswer;
        outerPassesOn = c.outerPassesOn;
        EXPECT_EQ(Offer(c.code, VK_RETURN), c.taken);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(HookChainTest, UnhookingRemovesOnlyAnInstalledHook) {
    nextOfInner = SetWindowsHook(WH_MSGFILTER, &Inner);
    nextOfOuter = SetWindowsHook(WH_MSGFILTER, &Outer);
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER + 1, &Outer)); // another kind
    // Outer was the newest, so its removal leaves Inner as the first to be asked.
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, &Outer));
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, &Outer)); // no longer there
    EXPECT_TRUE(MessageFilterInstalled());
    EXPECT_FALSE(Offer(MSGF_DIALOGBOX, VK_ESCAPE));
    EXPECT_EQ(seen, "inner 0 27;");
    // Installed again, it is the newest once more, in front of the one left.
    EXPECT_EQ(SetWindowsHook(WH_MSGFILTER, &Outer), &Inner);
    seen.clear();
    EXPECT_FALSE(Offer(MSGF_DIALOGBOX, VK_ESCAPE));
    EXPECT_EQ(seen, "outer 0 27;inner 0 27;");
    // This time the hook behind the newest one is removed, so removal is not limited to the front
    // of the chain.
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, &Inner));
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, &Outer));
    EXPECT_FALSE(MessageFilterInstalled());
}

// Only the keys of the program's dialogs and message boxes meet the hook, each with the
// code of its kind, whichever of their windows they reached.
TEST_F(HookChainTest, TheKeysOfDialogsAndMessageBoxesMeetTheHookWithTheirCode) {
    // Sets only the class name and the parent, the two things in which the windows of this test
    // differ.
    auto make = [](const char* className, HWND parent) {
        WindowRecord& record = NewWindowRecord();
        record.className = className;
        record.parent = parent;
        return record.handle;
    };
    HWND dialog = make(kDialogClass, nullptr);
    HWND box = make(kMessageBoxClass, nullptr);
    HWND saver = make("Tresk", nullptr);
    // It has the dialog class, so its being gone is the only reason for the hook to pass it over.
    HWND gone = make(kDialogClass, nullptr);
    DestroyWindowRecord(gone);
    struct Case {
        const char* name;
        HWND window;
        int code;
    };
    const Case cases[] = {
        {"a dialog", dialog, MSGF_DIALOGBOX},
        {"a dialog's control", make("edit", dialog), MSGF_DIALOGBOX},
        {"a message box", box, MSGF_MESSAGEBOX},
        {"a message box's button", make("button", box), MSGF_MESSAGEBOX},
        {"another window", saver, kNotFiltered},
        {"another window's child", make("edit", saver), kNotFiltered},
        {"a window no longer there", gone, kNotFiltered},
        {"no window", nullptr, kNotFiltered},
    };
    nextOfInner = SetWindowsHook(WH_MSGFILTER, &Inner);
    // Inner now takes whatever it is shown, so the result of FilterKeyMessage tells whether the
    // hook was asked at all.
    innerAnswer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageFilterCodeOf(c.window), c.code);
        seen.clear();
        MSG message{c.window, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        EXPECT_EQ(FilterKeyMessage(&message), c.code != kNotFiltered);
        // For the other windows the record stays empty: the hook is not even called, rather than
        // called and letting the key through.
        EXPECT_EQ(seen, c.code != kNotFiltered ? "inner " + std::to_string(c.code) + " 13;" : "");
    }
    UnhookWindowsHook(WH_MSGFILTER, &Inner);
    // The same key in the same dialog was taken above; with the hook removed it goes through.
    MSG message{dialog, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(FilterKeyMessage(&message)) << "no hook";
    for (const Case& c : cases) {
        DestroyWindowRecord(c.window);
    }
    DestroyWindowRecord(box);
}

} // namespace
