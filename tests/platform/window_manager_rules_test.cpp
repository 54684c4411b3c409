// The window manager's rules on window records, with a driver that notes what it is
// asked: which messages a window gets, and in what order, as it is made, shown, enabled,
// activated, focused and destroyed; where the focus goes when a modal window's owner is
// disabled and enabled again; the screen's metrics from what the driver reports.

#include "platform/core/dialog_driver.h"
#include "platform/core/dialog_manager.h"
#include "platform/core/emulated_display.h"
#include "platform/core/input_routing.h"
#include "platform/core/loop_driver.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_driver.h"
#include "platform/core/window_manager.h"
#include "platform/core/window_record.h"

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/hook.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// These tests drive window creation, showing, enabling, focus, activation and modal loops through
// the public calls, then compare the ordered lines gathered in `happened` with an expected list.
// Two sources write to that list: the window procedure as messages reach it, and the installed
// driver as it is asked for something, so one comparison checks both the calls and their order. A
// test steers the run through `screens`, `respond` and, for modal loops, `dialogRespond` and
// `waits`. All of this is global state that the fixtures reset, and a test clears `happened` again
// after its preparations so that only the calls under test are compared.
constexpr const char* kClass = "WindowManagerRules";

// What the window manager did, in order: the messages that reached the procedures
// ("saver WM_CREATE", with the word parameter where it matters) and what the driver was
// asked ("driver show saver 1").
std::vector<std::string> happened;
// A procedure's own answer to a message, when it gives one.
std::function<bool(HWND, UINT, WPARAM, LRESULT*)> respond;
// The driver copies this out each time it is asked for the layout, so a test has to fill it before
// it makes the window whose size or covering depends on it.
ScreenLayout screens;

// The title serves as the window's name in the notes. A handle whose record is already removed
// gives "gone", so a line such as "driver retire w" also proves that the record still existed when
// the driver was asked.
std::string Name(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? record->title : "gone";
}

void Note(const std::string& what) {
    happened.push_back(what);
}

// Writes "driver", the request, the window's title and, only if `more` is not empty, a space and
// `more`. An empty `more` leaves no trailing space, which matters because the lines are compared
// whole.
void Driver(const std::string& what, HWND window, const std::string& more = "") {
    Note("driver " + what + " " + Name(window) + (more.empty() ? "" : " " + more));
}

struct MessageName {
    UINT message;
    const char* name;
    bool withWParam;
};
// A message that is not in this table still reaches the procedure but leaves no line. Adding an
// entry therefore changes the expected lists of the tests in which that message is sent.
constexpr MessageName kNoted[] = {
    {WM_CREATE, "WM_CREATE", false},
    {WM_DESTROY, "WM_DESTROY", false},
    {WM_ENABLE, "WM_ENABLE", true},
    {WM_NCACTIVATE, "WM_NCACTIVATE", true},
    {WM_ACTIVATE, "WM_ACTIVATE", true},
    {WM_ERASEBKGND, "WM_ERASEBKGND", false},
    {WM_SIZE, "WM_SIZE", false},
    {WM_CLOSE, "WM_CLOSE", false},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP", true},
};

// The note is taken before `respond` runs, so the line is there, with the right title, even when
// the answer destroys the window.
LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    for (const MessageName& noted : kNoted) {
        if (noted.message == message) {
            Note(Name(window) + " " + noted.name +
                 (noted.withWParam ? " " + std::to_string(wParam) : ""));
        }
    }
    LRESULT answer = 0;
    // Only a `respond` that returns true replaces the default handling. When it returns false,
    // whatever it wrote to `answer` is dropped and DefWindowProc decides.
    if (respond && respond(window, message, wParam, &answer)) {
        return answer;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// A driver that makes no native window and only notes the request. Callbacks that are not set here
// stay as WindowDriver leaves them, and the rectangle and MoveWindow tests rest on that.
WindowDriver NotingDriver() {
    WindowDriver d;
    // A window that the windowing system places is noted without its position, as "1280x960
    // placed", because x and y mean nothing then. Otherwise the position comes first, as in "10,0
    // 320x200", and " covering" follows when the window covers the screen.
    d.makeWindow = [](HWND window, const WNDCLASS&, int x, int y, int width, int height,
                      bool placed, bool covers) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string place = std::to_string(x) + "," + std::to_string(y) + " ";
        Driver("make", window,
               (placed ? size + " placed" : place + size) + (covers ? " covering" : ""));
    };
    d.releaseInput = [](HWND window) { Driver("release", window); };
    // "with parent" marks a native child that goes together with its parent's native window. A
    // child destroyed alone is noted without it.
    d.retireWindow = [](HWND window, bool withParent) {
        Driver("retire", window, withParent ? "with parent" : "");
    };
    d.showWindow = [](HWND window, bool show, bool) { Driver("show", window, show ? "1" : "0"); };
    d.presentInHost = [](HWND window) { Driver("present", window); };
    d.enableChanged = [](HWND window, const EnableChange& change) {
        Driver("enable", window, change.enabled ? "1" : "0");
    };
    d.activateWindow = [](HWND window) { Driver("activate", window); };
    d.retakeActivation = [](HWND window) { Driver("retake", window); };
    d.focusWindow = [](HWND window, bool activate) {
        Driver("focus", window, activate ? "activating" : "");
    };
    d.screens = [](ScreenLayout* layout) { *layout = screens; };
    d.closeGreyingChanged = [](HWND window) { Driver("close", window); };
    return d;
}

class WindowManagerRulesTest : public ::testing::Test {
  protected:
    // The class is registered once for a suite and given back at its end. ModalWindowsTest
    // inherits both functions and runs them again for its own suite, and the registry refuses a
    // name that is still taken.
    static void SetUpTestSuite() {
        WNDCLASS c{};
        c.lpfnWndProc = &Procedure;
        c.lpszClassName = kClass;
        ASSERT_NE(RegisterClass(&c), 0);
    }
    static void TearDownTestSuite() { UnregisterClass(kClass, nullptr); }
    void SetUp() override {
        // Remembers the records that exist before the test, so that TearDown removes only what the
        // test itself left behind.
        ForEachWindowRecord([this](WindowRecord& r) { before_.insert(r.handle); });
        screens = ScreenLayout{};
        respond = nullptr;
        InstallWindowDriver(NotingDriver());
        SetKeyboardFocus(nullptr);
        SetActiveTopLevel(nullptr);
        // Cleared last, so that nothing noted while the driver, the focus and the active window
        // are reset gets into the test's lines.
        happened.clear();
    }
    void TearDown() override {
        // The driver and `respond` go first: the clean-up below must neither be noted nor run an
        // answer that belongs to the finished test.
        InstallWindowDriver({});
        respond = nullptr;
        // The record being visited is destroyed during the walk, so this depends on
        // ForEachWindowRecord allowing that.
        ForEachWindowRecord([this](WindowRecord& r) {
            if (before_.count(r.handle) == 0) {
                DestroyWindowRecord(r.handle);
            }
        });
        SetKeyboardFocus(nullptr);
        SetActiveTopLevel(nullptr);
    }

    // Goes through the real creation, so it leaves "driver make" and WM_CREATE lines, and a
    // WS_VISIBLE window also becomes active and takes the focus. The fixed place and size, 320x200
    // at 0,0, decide whether the window counts as covering the screen set in `screens`.
    static HWND Make(const char* name, DWORD style = WS_POPUP, HWND parent = nullptr) {
        return CreateWindowEx(0, kClass, name, style, 0, 0, 320, 200, parent, nullptr, nullptr,
                              nullptr);
    }
    // A modal dialog's record over `owner`, shown, as the dialog manager makes one.
    static HWND Dialog(const char* name, HWND owner) {
        // The record is filled in directly instead of through CreateWindowEx, so no message is
        // sent, the driver is not asked and neither the focus nor the active window moves.
        WindowRecord& record = NewWindowRecord();
        record.procedure = &Procedure;
        record.className = kDialogClass;
        record.title = name;
        record.owner = owner;
        record.visible = true;
        return record.handle;
    }

  private:
    // Handles of the records that were there before the test began; TearDown leaves these alone.
    std::set<HWND> before_;
};

using Lines = std::vector<std::string>;

// ---- creation and destruction ----

TEST_F(WindowManagerRulesTest, CreationSendsCreateThenShowsAndMakesTheShownWindowActive) {
    // `active` stands for two things that must agree after creation: the window is the active one
    // and it has the focus.
    struct Case {
        const char* name;
        DWORD style;
        int x, width;
        Lines expected;
        bool active;
    };
    const Case cases[] = {
        {"a hidden pop-up is made, then told WM_CREATE",
         WS_POPUP,
         10,
         320,
         {"driver make w 10,0 320x200", "w WM_CREATE"},
         false},
        {"a visible one is shown after WM_CREATE, active with the focus at once",
         WS_POPUP | WS_VISIBLE,
         10,
         320,
         {"driver make w 10,0 320x200", "w WM_CREATE", "driver show w 1"},
         true},
        {"an overlapped window at the default place is placed by the windowing system",
         WS_OVERLAPPED,
         CW_USEDEFAULT,
         CW_USEDEFAULT,
         {"driver make w 1280x960 placed", "w WM_CREATE"},
         false},
        {"a pop-up at the default place is at 0,0",
         WS_POPUP,
         CW_USEDEFAULT,
         CW_USEDEFAULT,
         {"driver make w 0,0 1280x960 covering", "w WM_CREATE"},
         false},
        {"a pop-up over the whole primary screen covers it",
         WS_POPUP | WS_VISIBLE,
         -10,
         1000,
         {"driver make w -10,0 1000x200 covering", "w WM_CREATE", "driver show w 1"},
         true},
        {"an overlapped window of that size does not",
         WS_OVERLAPPED,
         0,
         1000,
         {"driver make w 0,0 1000x200", "w WM_CREATE"},
         false},
        {"sizes beyond the 16-bit desktop are cut to it",
         WS_POPUP,
         0,
         70000,
         {"driver make w 0,0 32767x200 covering", "w WM_CREATE"},
         false},
        {"a negative size is none",
         WS_POPUP,
         0,
         -5,
         {"driver make w 0,0 0x200", "w WM_CREATE"},
         false},
    };
    // With this screen the pop-up at -10 and 1000 wide ends at -10 + 1000 = 990, exactly the right
    // edge, and its height of 200 fills the screen, so it covers. The one at 10 and 320 wide ends
    // at 330 and does not. The ratio turns the default 640x480 into 640 * 2 = 1280 by 480 * 2 =
    // 960.
    screens.primaryWidth = 990;
    screens.primaryHeight = 200;
    screens.deviceRatio = 2.0; // the default size is 640x480 logical pixels
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        happened.clear();
        // The visible window of an earlier case became active; without this reset a later case
        // would start from that state.
        SetActiveTopLevel(nullptr);
        // The default width goes with the default height. The other cases use 200, the full height
        // of the screen, so that their place and width alone decide about covering.
        const int height = c.width == CW_USEDEFAULT ? CW_USEDEFAULT : 200;
        HWND w = CreateWindowEx(0, kClass, "w", c.style, c.x, 0, c.width, height, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(happened, c.expected);
        EXPECT_EQ(IsWindowVisible(w) != 0, (c.style & WS_VISIBLE) != 0);
        EXPECT_EQ(GetActiveWindow() == w, c.active);
        EXPECT_EQ(GetFocus() == w, c.active);
        DestroyWindowRecord(w);
    }
}

TEST_F(WindowManagerRulesTest, ARefusedOrFailedCreationLeavesNoWindow) {
    // `answer` is set to -1 for whatever message comes, but true is returned for WM_CREATE alone,
    // so the refusal counts there and WM_DESTROY still gets its default handling.
    respond = [](HWND, UINT message, WPARAM, LRESULT* answer) {
        *answer = -1;
        return message == WM_CREATE;
    };
    EXPECT_EQ(Make("refused", WS_POPUP | WS_VISIBLE), nullptr);
    // A refused window is taken down like a destroyed one: its input is released, it is told
    // WM_DESTROY, then it is retired. There is no "driver show" line although WS_VISIBLE was asked
    // for, since showing comes after a successful WM_CREATE.
    EXPECT_EQ(happened,
              (Lines{"driver make refused 0,0 320x200", "refused WM_CREATE",
                     "driver release refused", "refused WM_DESTROY", "driver retire refused"}));
    EXPECT_EQ(FindWindow(kClass, "refused"), nullptr);

    // A procedure that destroys its window while it is made.
    respond = [](HWND window, UINT message, WPARAM, LRESULT*) {
        // The answer here is the default one and no refusal, so the creation has to notice by
        // itself that the window no longer exists, and must neither show it nor return its handle.
        if (message == WM_CREATE) {
            DestroyWindow(window);
        }
        return false;
    };
    EXPECT_EQ(Make("gone", WS_POPUP | WS_VISIBLE), nullptr);
    EXPECT_EQ(FindWindow(kClass, "gone"), nullptr);

    respond = nullptr;
    happened.clear();
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr),
              nullptr);
    // Made and destroyed at once to get a handle that was valid but names no window any more.
    // Together with the null parent below it covers both ways of having no live parent.
    HWND stale = Make("stale");
    DestroyWindow(stale);
    happened.clear();
    EXPECT_EQ(Make("orphan", WS_CHILD, stale), nullptr); // a child needs a live parent
    EXPECT_EQ(Make("orphan", WS_CHILD, nullptr), nullptr);
    // Refused before anything began: the driver was not asked to make a window and no procedure
    // got a message.
    EXPECT_TRUE(happened.empty());
}

TEST_F(WindowManagerRulesTest, DestructionTellsTheWindowFirstThenItsChildrenAndLeavesOwnedOnes) {
    HWND parent = Make("parent");
    HWND first = Make("first", WS_CHILD, parent);
    HWND second = Make("second", WS_CHILD, parent);
    HWND owned = Make("owned", WS_POPUP, first); // owned by the top-level window of `first`
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    // Both windows get a timer with the same number, 1. KillTimer below can only fail for both if
    // destroying the parent also stopped the timer of its child.
    for (HWND timed : {parent, first}) {
        ASSERT_NE(SetTimer(timed, 1, 100, nullptr), 0u);
    }
    happened.clear();
    EXPECT_EQ(DestroyWindow(parent), 1);
    // The parent is released and told WM_DESTROY while its children still exist, then each child
    // goes through release, WM_DESTROY and retire in the order of creation. The parent's own
    // native window is retired last, because the children's native windows go with it.
    EXPECT_EQ(happened, (Lines{"driver release parent", "parent WM_DESTROY", "driver release first",
                               "first WM_DESTROY", "driver retire first with parent",
                               "driver release second", "second WM_DESTROY",
                               "driver retire second with parent", "driver retire parent"}));
    EXPECT_FALSE(KillTimer(parent, 1)); // its timers stopped with it
    EXPECT_FALSE(KillTimer(first, 1));
    for (HWND gone : {parent, first, second}) {
        EXPECT_FALSE(IsWindow(gone));
    }
    EXPECT_TRUE(IsWindow(owned));
    EXPECT_EQ(DestroyWindow(parent), 0); // stale

    // A child destroyed alone takes its native window with it; a window destroyed again
    // from its own WM_DESTROY is told only once.
    HWND top = Make("top");
    HWND child = Make("child", WS_CHILD, top);
    happened.clear();
    DestroyWindow(child);
    EXPECT_EQ(happened.back(), "driver retire child");
    // The destruction asked for from inside WM_DESTROY must return 0 and do nothing, while the
    // outer call goes on and returns 1. Otherwise the procedure would call itself without end.
    respond = [](HWND window, UINT message, WPARAM, LRESULT*) {
        if (message == WM_DESTROY) {
            EXPECT_EQ(DestroyWindow(window), 0);
        }
        return false;
    };
    happened.clear();
    EXPECT_EQ(DestroyWindow(top), 1);
    EXPECT_EQ(std::count(happened.begin(), happened.end(), "top WM_DESTROY"), 1);
}

TEST_F(WindowManagerRulesTest, AWindowDrawnIntoAnotherProgramsWindowHasNoNativeWindow) {
    WindowRecord& host = NewWindowRecord();
    // `foreign` marks the record as another program's window. A child made in it gets a surface
    // instead of a native window, which is why no "driver make" line is expected below.
    host.foreign = true;
    host.title = "daemon";
    HWND drawn = Make("drawn", WS_CHILD, host.handle);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(FindWindowRecord(drawn)->surface, nullptr); // painted by the emulated display
    ShowWindow(drawn, SW_SHOW);
    EXPECT_EQ(happened, (Lines{"drawn WM_CREATE", "driver present drawn"}));
    happened.clear();
    // Hiding asks nothing of the driver here, and SetFocus is ignored, so the focus stays null.
    // Only showing produced a request, the "present" line above.
    ShowWindow(drawn, SW_HIDE);
    SetFocus(drawn);
    EXPECT_TRUE(happened.empty());
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowManagerRulesTest, ASurfaceWindowsNewSizeIsErasedBeforeItsProcedureHearsOfIt) {
    HWND window = Make("w");
    happened.clear();
    EraseBackgroundOnce(window);
    EraseBackgroundOnce(window); // the first showing's erase comes once
    ResizeSurfaceWindow(window, 64, 48);
    ResizeSurfaceWindow(window, 64, 48); // the same size: nothing
    ResizeSurfaceWindow(window, -1, 99999);
    // The first erase comes from the two EraseBackgroundOnce calls together. The change to 64x48
    // adds an erase and a WM_SIZE, repeating it adds nothing, and the last call adds another pair.
    // That makes five lines, with -1 cut to 0 and 99999 cut to 32767.
    EXPECT_EQ(happened, (Lines{"w WM_ERASEBKGND", "w WM_ERASEBKGND", "w WM_SIZE", "w WM_ERASEBKGND",
                               "w WM_SIZE"}));
    const WindowRecord* record = FindWindowRecord(window);
    EXPECT_EQ(record->surface->Width(), 0);
    EXPECT_EQ(record->surface->Height(), 32767);
    EXPECT_EQ(record->clientHeight, 32767);

    HWND control = Make("control", WS_CHILD, window); // drawn by the windowing system
    happened.clear();
    ResizeSurfaceWindow(control, 10, 10);
    ResizeSurfaceWindow(nullptr, 10, 10);
    EXPECT_TRUE(happened.empty());

    // Resized by the windowing system: only an ordinary top-level window follows.
    struct Case {
        const char* name;
        HWND window;
        bool follows;
    };
    // Set only now on purpose. `window` has the same place and size as `covering` but was made
    // before this change, and it still counts as ordinary below: whether a window covers the
    // screen is settled when it is made.
    screens.primaryWidth = 320;
    screens.primaryHeight = 200;
    HWND covering = Make("covering"); // a 320x200 pop-up at 0,0
    ASSERT_TRUE(FindWindowRecord(covering)->coversScreen);
    HWND child = Make("child", WS_CHILD, window);
    const Case cases[] = {
        {"an ordinary window", window, true},
        {"one that covers the screen", covering, false},
        {"a child", child, false},
        {"no window", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        happened.clear();
        NativeResized(c.window, 100, 50);
        // A window that follows gets at least one message from the new size, so an empty list
        // means that the resize was ignored.
        EXPECT_EQ(!happened.empty(), c.follows);
    }
    EXPECT_EQ(FindWindowRecord(window)->clientWidth, 100);
}

// ---- showing ----

TEST_F(WindowManagerRulesTest, ShowingRaisesAndOnlyAnOrdinaryTopLevelWindowIsActiveAtOnce) {
    // `dialog`, `child` and `initialising` choose how the window is made and in what state it is
    // shown; `active` again covers both the active window and the focus.
    struct Case {
        const char* name;
        int command;
        bool dialog, child, initialising;
        Lines expected;
        bool active;
    };
    const Case cases[] = {
        {"a top-level window", SW_SHOW, false, false, false, {"driver show w 1"}, true},
        {"a dialog waits for the windowing system",
         SW_SHOWNORMAL,
         true,
         false,
         false,
         {"driver show w 1"},
         false},
        {"a control", SW_SHOW, false, true, false, {"driver show w 1"}, false},
        {"hidden", SW_HIDE, false, false, false, {"driver show w 0"}, false},
        {"a dialog still in WM_INITDIALOG shows after it", SW_SHOW, true, false, true, {}, false},
    };
    HWND parent = Make("parent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = c.dialog  ? Dialog("w", nullptr)
                 : c.child ? Make("w", WS_CHILD, parent)
                           : Make("w", WS_POPUP);
        WindowRecord* record = FindWindowRecord(w);
        // Dialog() makes its record visible, so all cases are brought to hidden first. Otherwise
        // the first ShowWindow, which returns the earlier visibility, would not give 0.
        record->visible = false;
        record->initialising = c.initialising;
        const uint64_t z = record->zOrder;
        SetActiveTopLevel(nullptr);
        SetKeyboardFocus(nullptr);
        happened.clear();
        // The return value is the visibility before the call and says nothing about success, so 0
        // is right even where the window is shown.
        EXPECT_EQ(ShowWindow(w, c.command), 0);
        EXPECT_EQ(happened, c.expected);
        EXPECT_EQ(GetActiveWindow() == w, c.active);
        EXPECT_EQ(GetFocus() == w, c.active);
        // Being shown also raises the window, so its place in the stacking order grows. Hiding
        // does not raise it, and for a dialog still initialising both the raising and the showing
        // wait, with only `showAfterInit` set.
        EXPECT_EQ(record->zOrder > z, c.command != SW_HIDE && !c.initialising);
        EXPECT_EQ(record->showAfterInit, c.initialising);
        // The same command a second time reads back what the first one left: nonzero when the
        // window was shown, 0 when it was hidden or its showing was put off.
        EXPECT_EQ(ShowWindow(w, c.command) != 0, c.command != SW_HIDE && !c.initialising);
        DestroyWindowRecord(w);
    }
    EXPECT_EQ(ShowWindow(nullptr, SW_SHOW), 0);
}

// Top-most windows, and what they own, stay above the others however these are raised;
// within each band the window raised last is on top.
TEST_F(WindowManagerRulesTest, TopMostWindowsAndWhatTheyOwnStayAboveTheOthers) {
    // The windows are made visible, since the order checked below comes from their being shown one
    // after another.
    auto make = [](const char* name, DWORD exStyle, HWND owner) {
        return CreateWindowEx(exStyle, kClass, name, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner,
                              nullptr, nullptr, nullptr);
    };
    // Looks the class up without a title and takes the first match for the topmost window, so this
    // helper relies on FindWindow searching from the top down.
    auto top = [] { return Name(FindWindow(kClass, nullptr)); };
    HWND saver = make("saver", WS_EX_TOPMOST, nullptr);
    HWND other = make("other", 0, nullptr);
    EXPECT_EQ(top(), "saver") << "a later ordinary window stays beneath";
    HWND prompt = make("prompt", 0, saver);
    EXPECT_EQ(top(), "prompt") << "an owned window goes above its top-most owner";
    HWND warning = make("warning", 0, prompt);
    EXPECT_EQ(top(), "warning") << "and so does one owned by that";
    // Raising `other`, and then showing a new window that it owns, stays within the lower band:
    // neither gets past `warning`, which belongs to the top-most band through `prompt` and
    // `saver`.
    ShowWindow(other, SW_SHOW);
    make("owned by other", 0, other);
    EXPECT_EQ(top(), "warning");
    EXPECT_FALSE(IsTopMost(*FindWindowRecord(other)));
    // Within a band ownership does not order the windows. `saver`, raised last, goes above the
    // prompt that it owns until `warning` is activated.
    ShowWindow(saver, SW_SHOW);
    EXPECT_EQ(top(), "saver") << "raised within its band";
    SendActivation(warning, true);
    EXPECT_EQ(top(), "warning");
    std::vector<HWND> order = {other, saver, prompt, warning};
    std::sort(order.begin(), order.end(), [](HWND a, HWND b) {
        return FindWindowRecord(a)->zOrder < FindWindowRecord(b)->zOrder;
    });
    // The window in the lower band must come out beneath all three of the upper one, whatever
    // their order among themselves.
    EXPECT_EQ(order.front(), other);
}

// ---- enabling, and the focus of a modal window's owner ----

TEST_F(WindowManagerRulesTest, EnablingSendsEnableOnChangeOnly) {
    HWND window = Make("w");
    happened.clear();
    // EnableWindow returns whether the window was disabled before the call: false here, then true
    // twice. Only the first and third calls change the state, so two pairs of lines are expected,
    // the driver's request before WM_ENABLE each time.
    EXPECT_FALSE(EnableWindow(window, 0)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(EnableWindow(window, 0)); // already disabled: no message
    EXPECT_TRUE(EnableWindow(window, 1));
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(happened,
              (Lines{"driver enable w 0", "w WM_ENABLE 0", "driver enable w 1", "w WM_ENABLE 1"}));
    EXPECT_EQ(EnableWindow(nullptr, 1), 0);
    HWND born = Make("born disabled", WS_POPUP | WS_DISABLED);
    ASSERT_NE(born, nullptr);
    EXPECT_FALSE(IsWindowEnabled(born));
}

// The owner has to remember its own last focus, not the focus at the moment it is disabled,
// because by then the focus is already in the dialog. It gives the field back only if that can
// still take input.
TEST_F(WindowManagerRulesTest, TheOwnerOfAModalDialogGetsItsFocusBackWhereItWas) {
    // The configuration dialog with a field, under it a sub-dialog that it owns.
    struct Case {
        const char* name;
        std::function<void(HWND owner, HWND field)> meanwhile;
        bool restored;
    };
    const Case cases[] = {
        {"the field again", [](HWND, HWND) {}, true},
        {"not a field that went meanwhile", [](HWND, HWND field) { DestroyWindow(field); }, false},
        {"not a field disabled meanwhile", [](HWND, HWND field) { EnableWindow(field, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = Make("owner", WS_POPUP | WS_VISIBLE);
        HWND field = Make("field", WS_CHILD | WS_VISIBLE, owner);
        // Puts the focus in the field first, so that the owner has something to remember when the
        // dialog's button takes the focus over.
        SetFocus(field);
        HWND dialog = Dialog("dialog", owner);
        HWND button = Make("button", WS_CHILD | WS_VISIBLE, dialog);
        SetFocus(button); // the dialog's first control, as it opens
        happened.clear();
        EnableWindow(owner, 0);
        EXPECT_EQ(GetFocus(), button); // the focus was no longer in the owner
        // Runs while the owner is disabled and the dialog is still open, so the remembered field
        // may be gone or disabled by the time the owner is enabled.
        c.meanwhile(owner, field);
        // The focus was in the dialog's button and goes with it. Nothing has the focus until the
        // owner is enabled again.
        DestroyWindow(dialog);
        EXPECT_EQ(GetFocus(), nullptr);
        happened.clear();
        EnableWindow(owner, 1);
        EXPECT_EQ(GetFocus(), c.restored ? field : nullptr);
        Lines expected{"driver enable owner 1", "owner WM_ENABLE 1"};
        if (c.restored) {
            // The focus returns between the driver's enabling and WM_ENABLE, at index 1, so the
            // owner's procedure already finds the focus restored when it hears that it is enabled.
            expected.insert(expected.begin() + 1, "driver focus field");
        }
        EXPECT_EQ(happened, expected);
        DestroyWindow(owner);
    }
}

TEST_F(WindowManagerRulesTest, DisablingTakesTheFocusOutOfTheWindowAndItsControls) {
    HWND owner = Make("owner", WS_POPUP | WS_VISIBLE);
    HWND field = Make("field", WS_CHILD | WS_VISIBLE, owner);
    HWND button = Make("button", WS_CHILD | WS_VISIBLE, owner);
    SetFocus(field);
    EnableWindow(button, 0);
    EXPECT_EQ(GetFocus(), field); // another control: the focus stays
    // The disabled control holds the focus itself, so the focus becomes null and does not move on
    // to the owner or to the next control.
    EnableWindow(field, 0);
    EXPECT_EQ(GetFocus(), nullptr);
    happened.clear();
    EnableWindow(field, 1); // a control does not take the focus back
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(happened, (Lines{"driver enable field 1", "field WM_ENABLE 1"}));

    // Disabled while its own focus was in it: the window itself has it back.
    SetFocus(owner);
    // Unlike a control, a top-level window gets back the focus it lost by being disabled, here the
    // focus on itself.
    EnableWindow(owner, 0);
    EXPECT_EQ(GetFocus(), nullptr);
    EnableWindow(owner, 1);
    EXPECT_EQ(GetFocus(), owner);
}

// ---- focus ----

TEST_F(WindowManagerRulesTest, SetFocusMovesTheLayersFocusAndTheNativeOne) {
    HWND window = Make("w", WS_POPUP | WS_VISIBLE);
    HWND field = Make("field", WS_CHILD | WS_VISIBLE, window);
    happened.clear();
    // SetFocus returns the window that had the focus before. `window` had it already because it
    // was made visible.
    EXPECT_EQ(SetFocus(field), window);
    EXPECT_EQ(SetFocus(window), field);
    EXPECT_EQ(GetFocus(), window);
    // Only focusing the top-level window asks the driver to activate as well; focusing a control
    // inside it does not.
    EXPECT_EQ(happened, (Lines{"driver focus field", "driver focus w activating"}));

    // A dialog not yet shown keeps the focus for its showing; the layer's is there at once.
    HWND dialog = Dialog("dialog", window);
    // While the dialog is initialising there is nothing on screen to focus. GetFocus must already
    // give the control, `pendingFocus` keeps it for the showing, and the driver is not asked.
    FindWindowRecord(dialog)->initialising = true;
    HWND edit = Make("edit", WS_CHILD | WS_VISIBLE, dialog);
    happened.clear();
    EXPECT_EQ(SetFocus(edit), window);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(FindWindowRecord(dialog)->pendingFocus, edit);
    EXPECT_TRUE(happened.empty());

    // A stale handle changes nothing; a destroyed focus is no focus.
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(uintptr_t(0x8))), edit);
    EXPECT_EQ(GetFocus(), edit);
    DestroyWindow(dialog);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowManagerRulesTest, TheNativeFocusCountsOnlyInAWindowThatTakesInput) {
    HWND saver = Make("saver", WS_POPUP | WS_VISIBLE);
    HWND prompt = Dialog("prompt", saver);
    HWND field = Make("field", WS_CHILD | WS_VISIBLE, prompt);
    SetFocus(field);
    // Disables the saver while the focus is in the field of the prompt it owns, as when a modal
    // prompt is open. The prompt is a top-level window of its own and stays able to take input.
    EnableWindow(saver, 0);
    struct Case {
        const char* name;
        HWND native;
        HWND expected;
    };
    // The cases run in this order on the same windows, each from the focus the one before left.
    // The last is a real change only because the third moved the focus to the prompt; the first
    // two expect the field because they start from it and must not move it.
    const Case cases[] = {
        {"into the disabled saver (made again under the prompt): stays", saver, field},
        {"onto nothing of this program: stays", nullptr, field},
        {"onto the prompt itself: follows", prompt, prompt},
        {"back into the field: follows", field, field},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeFocusChanged(c.native);
        EXPECT_EQ(GetFocus(), c.expected);
    }
}

// ---- activation ----

TEST_F(WindowManagerRulesTest, ActivationMessagesAndTheActiveWindow) {
    HWND first = Make("first", WS_POPUP | WS_VISIBLE);
    HWND second = Make("second", WS_POPUP);
    SetActiveTopLevel(first);
    const uint64_t z = FindWindowRecord(second)->zOrder;
    happened.clear();
    // Activation makes the window active and raises it, although this one was never shown. `z`
    // holds its place from before for the comparison.
    SendActivation(second, true);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_GT(FindWindowRecord(second)->zOrder, z);
    // The notice to the old window may arrive after the new one is active. It must send its two
    // messages but not clear the active window, which is cleared only when the active window
    // itself is deactivated.
    SendActivation(first, false); // the window that was active hears of it later
    EXPECT_EQ(GetActiveWindow(), second);
    SendActivation(second, false);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(happened,
              (Lines{"second WM_NCACTIVATE 1", "second WM_ACTIVATE 1", "first WM_NCACTIVATE 0",
                     "first WM_ACTIVATE 0", "second WM_NCACTIVATE 0", "second WM_ACTIVATE 0"}));

    // The program's activation reaches its top-level windows, not their controls nor
    // another program's window.
    Make("control", WS_CHILD, first);
    // This record has the same procedure as the others, so if it were told, a "daemon" line would
    // appear. Its absence shows that foreign windows are passed over.
    WindowRecord& daemon = NewWindowRecord();
    daemon.foreign = true;
    daemon.procedure = &Procedure;
    daemon.title = "daemon";
    happened.clear();
    ApplicationActivated(false);
    ApplicationActivated(true);
    EXPECT_EQ(happened, (Lines{"first WM_ACTIVATEAPP 0", "second WM_ACTIVATEAPP 0",
                               "first WM_ACTIVATEAPP 1", "second WM_ACTIVATEAPP 1"}));

    // A window being destroyed hears nothing more.
    FindWindowRecord(first)->destroying = true;
    happened.clear();
    SendActivation(first, true);
    EXPECT_TRUE(happened.empty());
    EXPECT_EQ(GetActiveWindow(), nullptr);
    FindWindowRecord(first)->destroying = false;
}

TEST_F(WindowManagerRulesTest, ARefusedDeactivationTakesTheActivationBackUnlessAModalIsAbove) {
    HWND saver = Make("saver", WS_POPUP | WS_VISIBLE);
    // Answers 0 to WM_NCACTIVATE with word parameter 0, which refuses the deactivation.
    // WM_ACTIVATE 0 is still sent after it, and only then is the driver asked to take the
    // activation back.
    respond = [](HWND, UINT message, WPARAM wParam, LRESULT* answer) {
        *answer = 0;
        return message == WM_NCACTIVATE && wParam == 0;
    };
    happened.clear();
    SendActivation(saver, false);
    EXPECT_EQ(happened,
              (Lines{"saver WM_NCACTIVATE 0", "saver WM_ACTIVATE 0", "driver retake saver"}));
    // Asked outside any modal loop, or from inside the modal loop of `modal`.
    HWND prompt = Dialog("prompt", saver);
    // With no modal window the question is asked directly. Otherwise a message posted to `modal`
    // is handled inside its loop, and the procedure asks from there, because the answer depends on
    // which modal loop is running.
    auto askedWithin = [saver](HWND modal) {
        if (modal == nullptr) {
            return MayTakeActivationBack(saver);
        }
        // Static so that the inner lambda can write it without a capture, and therefore reset on
        // each call.
        static bool answer;
        answer = false;
        respond = [saver](HWND window, UINT message, WPARAM, LRESULT*) {
            if (message == WM_USER) {
                answer = MayTakeActivationBack(saver);
                // Ends the loop once the question is answered. No loop driver is set in this
                // fixture, so nothing else is meant to arrive.
                FindWindowRecord(window)->modalEnded = true;
            }
            return false;
        };
        // The loop runs until this flag is set, so it must be false on entry or the posted message
        // might never be handled.
        FindWindowRecord(modal)->modalEnded = false;
        // Posted before the loop starts, so that the message is already waiting when it runs.
        PostMessage(modal, WM_USER, 0, 0);
        RunModalLoop(modal, 0);
        respond = nullptr;
        return answer;
    };
    struct Case {
        const char* name;
        bool enabled;
        HWND modal;
        bool takesBack;
    };
    const Case cases[] = {
        {"no modal window", true, nullptr, true},
        {"itself the modal window", true, saver, true},
        {"a prompt above it", true, prompt, false},
        {"disabled", false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight into the record, since EnableWindow would also move the focus and send
        // messages.
        FindWindowRecord(saver)->enabled = c.enabled;
        EXPECT_EQ(askedWithin(c.modal), c.takesBack);
    }
    FindWindowRecord(saver)->enabled = true;
    EXPECT_FALSE(MayTakeActivationBack(nullptr));

    // The owner of a modal window that ended is activated through its top-level window.
    HWND field = Make("field", WS_CHILD, saver);
    happened.clear();
    // A control is not activated itself: the request goes to its top-level window, so both calls
    // leave the same line. SetActiveWindow returns the window active before, which is none because
    // the saver was deactivated above.
    ActivateWindowOf(field);
    EXPECT_EQ(SetActiveWindow(saver), nullptr);
    EXPECT_EQ(happened, (Lines{"driver activate saver", "driver activate saver"}));
}

// ---- rectangles, metrics, the system menu ----

TEST_F(WindowManagerRulesTest, MetricsAreTheScreensTheDriverReports) {
    // The values are the primary size, then the origin and size of the whole desktop, then the
    // ratio. The desktop runs from -1280 to -1280 + 3200 = 1920 and from -200 to -200 + 1280 =
    // 1080, so it ends where the primary screen does and reaches beyond it to the left and above.
    // An index that is not known gives 0.
    screens = ScreenLayout{1920, 1080, -1280, -200, 3200, 1280, 1.0};
    const std::pair<int, int> metrics[] = {
        {SM_CXSCREEN, 1920},
        {SM_CYSCREEN, 1080},
        {SM_XVIRTUALSCREEN, -1280},
        {SM_YVIRTUALSCREEN, -200},
        {SM_CXVIRTUALSCREEN, 3200},
        {SM_CYVIRTUALSCREEN, 1280},
        {SM_PENWINDOWS, 0},
        {-1, 0},
        {1000, 0},
    };
    for (auto [index, value] : metrics) {
        EXPECT_EQ(GetSystemMetrics(index), value) << index;
    }
    // Without a driver, one screen of the smallest size the old desktop ran on.
    InstallWindowDriver({});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 480);
}

TEST_F(WindowManagerRulesTest, RectanglesOfWindowsWithoutANativeWindowAreEmpty) {
    HWND window = Make("w");
    // Filled with values other than 0, so that a call that left the rectangle untouched would give
    // a sum of 10 and fail.
    RECT r{1, 2, 3, 4};
    GetWindowRect(window, &r); // the noting driver has no native rectangles
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
    r = RECT{1, 2, 3, 4};
    GetWindowRect(nullptr, &r);
    EXPECT_EQ(r.right, 0);
    // Passing no rectangle has to be accepted without a write through the null pointer.
    GetWindowRect(window, nullptr);
    EXPECT_EQ(MoveWindow(window, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(MoveWindow(nullptr, 0, 0, 10, 10, 0), 0);
}

TEST_F(WindowManagerRulesTest, OnlyTheSystemMenusCloseByCommandIsGreyed) {
    HWND window = Make("w");
    HMENU menu = GetSystemMenu(window, 0);
    ASSERT_NE(menu, nullptr);
    happened.clear();
    // The return value is the state before the call. MF_DISABLED counts as greyed too: the third
    // call still finds MF_GRAYED, and only MF_ENABLED clears the flag. The driver is told each
    // time, also on the second call, which leaves the item greyed.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), int(MF_ENABLED));
    EXPECT_TRUE(FindWindowRecord(window)->closeGrayed);
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_DISABLED), int(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), int(MF_GRAYED));
    EXPECT_FALSE(FindWindowRecord(window)->closeGrayed);
    EXPECT_EQ(happened, (Lines{"driver close w", "driver close w", "driver close w"}));
    // An item other than SC_CLOSE is refused with -1 and, like the calls after it, changes nothing
    // in the record.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE + 0x10, MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(menu, 0, 0x0400 | MF_GRAYED), -1); // by position
    EXPECT_EQ(GetSystemMenu(nullptr, 0), nullptr);
    EXPECT_EQ(EnableMenuItem(nullptr, SC_CLOSE, MF_GRAYED), -1);
}

} // namespace

// ---- modal dialogs and message boxes ----

// A dialog's own procedure: what it does with a message, when it handles it.
std::function<bool(HWND, UINT, WPARAM)> dialogRespond;

// Returns 1 when `dialogRespond` handled the message and 0 otherwise, also when none is set.
// WM_INITDIALOG is noted before the response runs, so its line comes ahead of anything the
// response causes.
BOOL DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        Note(Name(dialog) + " WM_INITDIALOG");
    }
    return dialogRespond && dialogRespond(dialog, message, wParam) ? 1 : 0;
}

constexpr int kFieldId = 10;
// The order matters: the edit field comes first with WS_TABSTOP, so it is the control that gets
// the focus when the dialog opens.
constexpr DialogControl kPromptControls[] = {
    {ControlClass::Edit, WS_TABSTOP | WS_BORDER, "text", kFieldId, 4, 4, 80, 12},
    {ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", IDOK, 4, 20, 40, 14},
};
constexpr DialogTemplate kPrompt{1,  WS_POPUP | WS_CAPTION, "prompt", nullptr, 0, 0, 0, 100,
                                 40, kPromptControls,       2};

// What happens each time a modal loop waits for the windowing system, in order; a wait
// with nothing left to happen is a fault, and ends the modal window on top.
std::deque<std::function<void()>> waits;

// Adds a dialog driver and a loop driver to the noting window driver, so that real modal loops run
// without a windowing system. Each time a loop would wait for events, the next entry of `waits` is
// run in its place, and a test scripts there what the user or the system does meanwhile.
class ModalWindowsTest : public WindowManagerRulesTest {
  protected:
    void SetUp() override {
        WindowManagerRulesTest::SetUp();
        waits.clear();
        dialogRespond = nullptr;
        DialogDriver dialogs;
        dialogs.makeDialog = [](HWND dialog, const DialogTemplate& t, HWND owner) {
            Driver("make dialog", dialog, "over " + Name(owner));
            HWND firstTabStop = nullptr;
            // Builds the template's controls as records and reports the first one that is a tab
            // stop. That handle goes back to the dialog manager, which passes it on as the word
            // parameter of WM_INITDIALOG.
            BuildDialogControls(t, dialog, DialogUnits{6, 13}, &firstTabStop);
            return firstTabStop;
        };
        InstallDialogDriver(dialogs);
        LoopDriver loop;
        loop.handleEvents = [](int) {
            if (waits.empty()) {
                ADD_FAILURE() << "the modal loop waited with nothing left to happen";
                // Ends the loop by force, so that a test whose script is too short fails with a
                // message instead of running forever.
                FindWindowRecord(TopModal())->modalEnded = true;
                return;
            }
            // The step is taken out of the queue before it runs. If it opened a modal loop of its
            // own, that loop would have to find the following step at the front, not this one
            // again.
            auto next = std::move(waits.front());
            waits.pop_front();
            next();
        };
        InstallLoopDriver(loop);
    }
    void TearDown() override {
        // The drivers of this fixture go before the base class removes the leftover windows.
        InstallLoopDriver({});
        InstallDialogDriver({});
        dialogRespond = nullptr;
        WindowManagerRulesTest::TearDown();
    }
    static HWND OwnerOf(HWND box) { return FindWindowRecord(box)->owner; }
};

TEST_F(ModalWindowsTest, TheOwnerIsDisabledWhileTheDialogRunsThenGetsActivationAndFocusBack) {
    HWND saver = Make("saver", WS_POPUP | WS_VISIBLE);
    HWND field = Make("field", WS_CHILD | WS_VISIBLE, saver);
    SetFocus(field);
    // Static because the response below captures nothing, and therefore cleared by hand.
    static WPARAM firstTabStop;
    firstTabStop = 0;
    dialogRespond = [](HWND, UINT message, WPARAM wParam) {
        if (message == WM_INITDIALOG) {
            firstTabStop = wParam;
        }
        EXPECT_NE(message, UINT(WM_USER)) << "handled after the dialog ended";
        return message == WM_INITDIALOG;
    };
    HWND dialog = nullptr;
    // Runs at the loop's first wait, when the dialog is already shown, active and focused and its
    // owner is disabled. `dialog` is filled here, since the caller gets no handle from
    // DialogBoxIndirect.
    waits.push_back([&] {
        dialog = TopModal();
        EXPECT_EQ(firstTabStop, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kFieldId)));
        EXPECT_FALSE(IsWindowEnabled(saver));
        EXPECT_EQ(GetActiveWindow(), dialog);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFieldId)) << "the first tab stop";
        // Ends the loop and fixes the result that DialogBoxIndirect returns. The window itself is
        // destroyed only after the loop has been left.
        EndDialog(dialog, 42);
        PostMessage(dialog, WM_USER, 0, 0); // the dialog has ended: never handled
    });
    happened.clear();
    // Asked from a control, the dialog is its top-level window's.
    EXPECT_EQ(DialogBoxIndirect(nullptr, &kPrompt, field, &DialogProcedure), 42);
    EXPECT_EQ(FindWindowRecord(dialog), nullptr);
    EXPECT_TRUE(IsWindowEnabled(saver));
    EXPECT_EQ(GetFocus(), field);
    MSG left;
    // Also takes the message out of the queue, so that it does not reach the loop of a later test.
    EXPECT_TRUE(TakeMessage(&left));
    EXPECT_EQ(left.message, UINT(WM_USER)) << "it stays queued, for a window gone";
    // The owner is disabled only after WM_INITDIALOG, so a dialog that ends while opening never
    // disables it. It is enabled again before the dialog is destroyed, which lets it take the
    // focus back while the dialog still exists, and it is activated last, once the dialog is gone.
    EXPECT_EQ(happened, (Lines{
                            "driver make dialog prompt over saver",
                            "prompt WM_INITDIALOG",
                            "driver enable saver 0",
                            "saver WM_ENABLE 0",
                            "driver show prompt 1",
                            "driver focus text",
                            "driver enable saver 1",
                            "driver focus field",
                            "saver WM_ENABLE 1",
                            "driver release prompt",
                            "driver release text",
                            "driver retire text with parent",
                            "driver release OK",
                            "driver retire OK with parent",
                            "driver retire prompt",
                            "driver activate saver",
                        }));
}

TEST_F(ModalWindowsTest, AMessageBoxOverADialogDisablesTheDialogAndAnswersItsFirstAnswer) {
    HWND saver = Make("saver", WS_POPUP | WS_VISIBLE);
    dialogRespond = [](HWND dialog, UINT message, WPARAM) {
        if (message != WM_USER) {
            return message == WM_INITDIALOG;
        }
        // Called from the dialog's procedure, so the box runs its loop inside the dialog's loop.
        // It is asked from the OK button, but the box is owned by that button's top-level window,
        // the dialog.
        int answer = MessageBox(GetDlgItem(dialog, IDOK), "Sure?", "Question", MB_YESNO);
        EXPECT_TRUE(IsWindowEnabled(dialog));
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kFieldId)) << "back where it was";
        EndDialog(dialog, answer);
        return true;
    };
    // The first step belongs to the dialog's loop and only posts the message that makes the
    // procedure open the box. The second runs in the box's loop, where TopModal is the box.
    waits.push_back([] { PostMessage(TopModal(), WM_USER, 0, 0); });
    waits.push_back([saver] {
        HWND box = TopModal();
        WindowRecord* record = FindWindowRecord(box);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->className, kMessageBoxClass);
        EXPECT_EQ(record->title, "Question");
        // Both levels are shut off at this point: the dialog by the box, and the saver still by
        // the dialog.
        EXPECT_FALSE(IsWindowEnabled(record->owner));
        EXPECT_FALSE(IsWindowEnabled(saver));
        // The first click settles the answer as IDNO, and the click on Yes must not replace it.
        // The procedure hands that answer to EndDialog, so it comes out of DialogBoxIndirect as
        // well.
        ButtonClicked(GetDlgItem(box, IDNO));
        ButtonClicked(GetDlgItem(box, IDYES)); // too late: the box has its answer
    });
    happened.clear();
    EXPECT_EQ(DialogBoxIndirect(nullptr, &kPrompt, saver, &DialogProcedure), IDNO);
    EXPECT_TRUE(IsWindowEnabled(saver));
    // Cuts out the lines from the making of the box up to the saver's enabling, which starts the
    // closing of the outer dialog. What is left belongs to the box alone.
    const Lines boxPart(
        std::find(happened.begin(), happened.end(), "driver make dialog Question over prompt"),
        std::find(happened.begin(), happened.end(), "driver enable saver 1"));
    // The box is a dialog of its own: its text and buttons are its controls, its default
    // button has the focus.
    EXPECT_EQ(boxPart, (Lines{
                           "driver make dialog Question over prompt",
                           "driver enable prompt 0",
                           "driver show Question 1",
                           "driver focus &Yes",
                           "driver enable prompt 1",
                           "driver focus text",
                           "driver release Question",
                           "driver release Sure?",
                           "driver retire Sure? with parent",
                           "driver release &Yes",
                           "driver retire &Yes with parent",
                           "driver release &No",
                           "driver retire &No with parent",
                           "driver retire Question",
                           "driver activate prompt",
                       }));
}

TEST_F(ModalWindowsTest, ADialogThatEndsOrGoesWhileItOpensIsNeverShownNorItsOwnerDisabled) {
    HWND saver = Make("saver", WS_POPUP | WS_VISIBLE);
    struct Case {
        const char* name;
        const DialogTemplate* dialogTemplate;
        std::function<void(HWND)> onInit;
        int result;
        Lines expected;
    };
    // Ending gives the result passed to EndDialog, 3, and activates the owner. Destroying the
    // window leaves no result, so -1 is returned and the owner is not activated. Neither list has
    // a "show" or "enable" line. No waits are queued either, so a loop that waited after all would
    // be reported as a failure.
    const Case cases[] = {
        {"no template", nullptr, nullptr, -1, {}},
        {"ended while it opens",
         &kPrompt,
         [](HWND dialog) { EndDialog(dialog, 3); },
         3,
         {"driver make dialog prompt over saver", "prompt WM_INITDIALOG", "driver release prompt",
          "driver release text", "driver retire text with parent", "driver release OK",
          "driver retire OK with parent", "driver retire prompt", "driver activate saver"}},
        {"destroyed while it opens",
         &kPrompt,
         [](HWND dialog) { DestroyWindow(dialog); },
         -1,
         {"driver make dialog prompt over saver", "prompt WM_INITDIALOG", "driver release prompt",
          "driver release text", "driver retire text with parent", "driver release OK",
          "driver retire OK with parent", "driver retire prompt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Static so that the response, which captures nothing, can reach it; it is set anew for
        // each case.
        static std::function<void(HWND)> onInit;
        onInit = c.onInit;
        dialogRespond = [](HWND dialog, UINT message, WPARAM) {
            if (message == WM_INITDIALOG && onInit) {
                onInit(dialog);
            }
            return false;
        };
        happened.clear();
        EXPECT_EQ(DialogBoxIndirect(nullptr, c.dialogTemplate, saver, &DialogProcedure), c.result);
        EXPECT_EQ(happened, c.expected);
        EXPECT_TRUE(IsWindowEnabled(saver));
        // A dialog that never got as far as its loop must not stay behind as the modal window on
        // top.
        EXPECT_EQ(TopModal(), nullptr);
    }
    constexpr WORD kNoSuchTemplate = 9999;
    // No template has this number, so the look-up fails and the result is the same -1 as for a
    // null template.
    EXPECT_EQ(DialogBox(nullptr, kNoSuchTemplate, saver, &DialogProcedure), -1);
}

TEST_F(ModalWindowsTest, AMessageBoxWithoutAnAnswerAnswersAsClosed) {
    // No windowing system: nothing can ever answer, and the loop ends at once.
    InstallLoopDriver({});
    const std::pair<UINT, int> cases[] = {
        {MB_OK, IDOK}, {MB_YESNO, IDYES}, {MB_YESNOCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL}};
    // Boxes with a Cancel button answer IDCANCEL. The other two have none and answer with their
    // first button, OK or Yes.
    for (auto [style, answer] : cases) {
        EXPECT_EQ(MessageBox(nullptr, "text", nullptr, style), answer) << style;
    }
}
