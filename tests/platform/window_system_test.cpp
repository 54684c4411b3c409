// What a driver reads of windows through the facade, and the messages that the
// windowing system's mouse buttons become.
#include "platform/core/window_record.h"
#include "platform/core/window_system.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(WindowSystem, ButtonsBecomeMessagesByTheClassStyle) {
    WindowRecord& plain = NewWindowRecord();
    WindowRecord& doubles = NewWindowRecord();
    // The second style bit makes sure that CS_DBLCLKS is tested as a bit, not by comparing the
    // whole style.
    doubles.classStyle = CS_DBLCLKS | CS_HREDRAW;
    struct Case {
        MouseButton button;
        ButtonEvent event;
        UINT plain, doubles;
    } cases[] = {
        {MouseButton::Left, ButtonEvent::Press, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
        {MouseButton::Left, ButtonEvent::Release, WM_LBUTTONUP, WM_LBUTTONUP},
        {MouseButton::Left, ButtonEvent::DoublePress, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
        {MouseButton::Right, ButtonEvent::Press, WM_RBUTTONDOWN, WM_RBUTTONDOWN},
        {MouseButton::Right, ButtonEvent::DoublePress, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK},
        {MouseButton::Middle, ButtonEvent::Release, WM_MBUTTONUP, WM_MBUTTONUP},
        {MouseButton::Middle, ButtonEvent::DoublePress, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK},
    };
    for (const Case& c : cases) {
        // Without CS_DBLCLKS a double press comes out as a plain button-down message, so such a
        // window sees two ordinary presses.
        EXPECT_EQ(ButtonMessage(plain.handle, c.button, c.event), c.plain);
        EXPECT_EQ(ButtonMessage(doubles.handle, c.button, c.event), c.doubles);
    }
    // A window that is gone takes no double-clicks.
    EXPECT_EQ(ButtonMessage(nullptr, MouseButton::Left, ButtonEvent::DoublePress), WM_LBUTTONDOWN);
    // Records stay listed until destroyed, so each test removes its own.
    DestroyWindowRecord(doubles.handle);
    DestroyWindowRecord(plain.handle);
}

TEST(WindowSystem, FactsAndTheOrderOfTopLevelWindows) {
    WindowRecord& low = NewWindowRecord();
    WindowRecord& high = NewWindowRecord();
    WindowRecord& control = NewWindowRecord();
    WindowRecord& foreign = NewWindowRecord();
    WindowRecord& going = NewWindowRecord();
    low.zOrder = 5;
    high.zOrder = 9;
    high.title = "Tresk";
    high.owner = low.handle;
    control.parent = high.handle;
    foreign.foreign = true;
    going.destroying = true;
    std::vector<HWND> order;
    // The list can hold windows this test did not make, so only its own are kept, in the order
    // they came.
    for (HWND window : TopLevelWindowsBottomUp()) {
        if (window == low.handle || window == high.handle || window == control.handle ||
            window == foreign.handle || window == going.handle) {
            order.push_back(window);
        }
    }
    // Bottom-up means rising zOrder, 5 before 9, though low was also made first. An owned window
    // still counts as top-level, while one with a parent, a foreign one and one being destroyed
    // are left out.
    EXPECT_EQ(order, (std::vector<HWND>{low.handle, high.handle}));

    WindowFacts facts;
    ASSERT_TRUE(ReadWindowFacts(high.handle, &facts));
    EXPECT_EQ(facts.title, "Tresk");
    EXPECT_EQ(facts.owner, low.handle);
    // The facts are a snapshot, so they must be read again after the size is reported.
    ReportClientSize(high.handle, 320, 200);
    ASSERT_TRUE(ReadWindowFacts(high.handle, &facts));
    EXPECT_EQ(facts.clientWidth, 320);
    EXPECT_EQ(facts.clientHeight, 200);
    // Only the address of this int matters: it stands in for a native object and is compared, not
    // used.
    int widget = 0;
    SetNativeWindow(control.handle, &widget);
    EXPECT_EQ(NativeWindowOf(control.handle), &widget);
    EXPECT_EQ(WindowSurface(control.handle), nullptr);
    // The handles are copied out before the loop, since the records must not be read once
    // destroyed. The loop takes the control before its parent, and the owned window before its
    // owner.
    const HWND gone = high.handle;
    const HWND goneControl = control.handle;
    for (WindowRecord* record : {&going, &foreign, &control, &high, &low}) {
        DestroyWindowRecord(record->handle);
    }
    // A handle that is gone: no facts, no native object, nothing to tie.
    facts.title = "kept";
    // A failed read returns false and leaves the caller's facts as they were, which the title set
    // just above shows.
    EXPECT_FALSE(ReadWindowFacts(gone, &facts));
    EXPECT_EQ(facts.title, "kept");
    EXPECT_FALSE(IsLiveWindow(gone));
    SetNativeWindow(goneControl, &widget);
    EXPECT_EQ(NativeWindowOf(goneControl), nullptr);
}

TEST(WindowSystem, AnotherProgramsWindowAndEveryWindowInOrderOfMaking) {
    // The host is made hidden here and the later one shown, so both values of the last argument
    // are checked against the visible fact.
    const HWND host = AddForeignWindow(1024, 768, false);
    WindowRecord& drawn = NewWindowRecord();
    drawn.parent = host;
    WindowRecord& going = NewWindowRecord();
    going.destroying = true;
    WindowFacts facts;
    ASSERT_TRUE(ReadWindowFacts(host, &facts));
    EXPECT_TRUE(facts.foreign);
    EXPECT_FALSE(facts.visible);
    EXPECT_EQ(facts.parent, nullptr);
    EXPECT_EQ(facts.clientWidth, 1024);
    EXPECT_EQ(facts.clientHeight, 768);
    EXPECT_EQ(NativeWindowOf(host), nullptr);
    EXPECT_EQ(WindowSurface(host), nullptr);
    // This follows from the parent: the record itself is not foreign, but its parent is.
    EXPECT_TRUE(DrawnIntoForeignWindow(drawn.handle));
    for (HWND window : TopLevelWindowsBottomUp()) {
        EXPECT_NE(window, host); // another program's window is in no order of this one's
    }
    // Sizes past the 16-bit coordinates are held to them; one on the screen is visible.
    const HWND shown = AddForeignWindow(99999, -5, true);
    // ASSERT stops the test here if the read fails, as the facts would still be those of the host.
    // The width 99999 is cut to 32767 and the height -5 raised to 0.
    ASSERT_TRUE(ReadWindowFacts(shown, &facts));
    EXPECT_TRUE(facts.visible);
    EXPECT_EQ(facts.clientWidth, 32767);
    EXPECT_EQ(facts.clientHeight, 0);

    // Every window, the child, the one being destroyed and another program's included.
    const std::vector<HWND> ours{host, drawn.handle, going.handle, shown};
    // Filters the full list down to this test's handles without sorting, so the order of making
    // survives. It asks for the list anew on each call, and so serves both before and after the
    // windows are destroyed.
    const auto madeOfOurs = [&] {
        std::vector<HWND> made;
        for (HWND window : WindowsInOrderOfMaking()) {
            if (std::find(ours.begin(), ours.end(), window) != ours.end()) {
                made.push_back(window);
            }
        }
        return made;
    };
    // Vector equality also compares order, so the handles in ours must stay listed as they were
    // made: host, drawn, going, shown.
    EXPECT_EQ(madeOfOurs(), ours);
    for (HWND window : ours) {
        DestroyWindowRecord(window);
    }
    // Destroying a record takes it off this list too, including the one already marked as being
    // destroyed.
    EXPECT_TRUE(madeOfOurs().empty());
}

} // namespace
