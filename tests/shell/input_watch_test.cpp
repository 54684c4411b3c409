// The input watch beneath the saver window: which input ends the saver, the movement
// threshold measured from the first position seen, the cursor nudge on a click, and the
// commands it refuses. Protection is off here; the prompt has its own tests.

#include "tests/support/saver_fixture.h"

#include "platform/cursor.h"
#include "platform/messages.h"
#include "platform/window_testing.h"

#include <QTest>

#include <vector>

namespace {

using InputWatchTest = SaverFixture;

// Moves the cursor and gives the window the movement message that goes with it.
void MoveTo(int x, int y) {
    SetCursorPos(x, y);
    SendMessage(SaverWindow, WM_MOUSEMOVE, 0, LPARAM(MAKELONG(WORD(x), WORD(y))));
}

TEST_F(InputWatchTest, MovementClosesOnlyBeyondThreePixelsFromTheFirstPositionSeen) {
    struct Case {
        const char* name;
        std::vector<POINT> path; // the first point is where the first movement is seen
        bool closes;             // at the last point, and not before
    } cases[] = {
        {"three pixels stay", {{100, 100}, {102, 101}}, false},
        {"four pixels close", {{100, 100}, {104, 100}}, true},
        {"four pixels the other way", {{100, 100}, {98, 98}}, true},
        {"the first movement only takes the reference", {{400, 300}}, false},
        {"drift adds up", {{100, 100}, {101, 100}, {101, 101}, {102, 101}, {102, 102}}, true},
        {"back and forth stays", {{100, 100}, {103, 100}, {100, 100}, {97, 100}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputWatch = InputWatchRecord{};
        SetCursorPos(10, 10);
        MakeSaver();
        for (size_t i = 0; i < c.path.size(); ++i) {
            MoveTo(c.path[i].x, c.path[i].y);
            const bool last = i + 1 == c.path.size();
            int code = -1;
            const bool closed = SaverClosed(&code);
            ASSERT_EQ(closed, last && c.closes) << "at point " << i;
            if (closed) {
                EXPECT_EQ(code, 0);
            }
        }
        if (IsWindow(SaverWindow))
            DestroyWindow(SaverWindow);
        TakeQuitMessage();
    }
}

TEST_F(InputWatchTest, DeactivationIsAMovementTest) {
    SetCursorPos(200, 200);
    MakeSaver();
    // The first deactivation takes the reference, like a first movement.
    SendMessage(SaverWindow, WM_ACTIVATEAPP, 0, 0);
    SetCursorPos(202, 201);
    SendMessage(SaverWindow, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(SaverClosed());
    SendMessage(SaverWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(SaverClosed());
    SetCursorPos(210, 200);
    SendMessage(SaverWindow, WM_ACTIVATEAPP, 0, 0);
    EXPECT_TRUE(SaverClosed());
}

TEST_F(InputWatchTest, KeysAndButtonsClose) {
    struct Case {
        UINT message;
        WPARAM wParam;
        bool closes;
    } cases[] = {
        {WM_KEYDOWN, 'A', true},          {WM_KEYDOWN, VK_ESCAPE, true},
        {WM_SYSKEYDOWN, VK_MENU, true}, // Alt+F4 starts with Alt
        {WM_LBUTTONDOWN, 0, true},        {WM_RBUTTONDOWN, 0, true},
        {WM_MBUTTONDOWN, 0, true},        {WM_KEYUP, 'A', false},
        {WM_SYSKEYUP, VK_MENU, false},    {WM_CHAR, 'a', false},
        {WM_LBUTTONUP, 0, false},         {WM_LBUTTONDBLCLK, 0, false},
        {WM_SYSCOMMAND, SC_CLOSE, false}, {WM_SYSCOMMAND, SC_SCREENSAVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << " " << c.wParam);
        InputWatch = InputWatchRecord{};
        MakeSaver();
        SendMessage(SaverWindow, c.message, c.wParam, 0);
        int code = -1;
        EXPECT_EQ(SaverClosed(&code), c.closes);
        if (c.closes) {
            EXPECT_EQ(code, 0);
        }
        if (IsWindow(SaverWindow))
            DestroyWindow(SaverWindow);
        TakeQuitMessage();
    }
}

TEST_F(InputWatchTest, RealKeysAndClicksClose) {
    MakeSaver();
    QTest::mouseClick(WidgetOf(SaverWindow), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(SaverClosed());
    TakeQuitMessage();
    InputWatch = InputWatchRecord{};
    MakeSaver();
    QTest::keyClick(WidgetOf(SaverWindow), Qt::Key_Return);
    EXPECT_TRUE(SaverClosed());
}

TEST_F(InputWatchTest, InputWhileClosingIsDropped) {
    MakeSaver();
    EXPECT_EQ(SendMessage(SaverWindow, WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(InputWatch.PromptActive, 1);
    // A second attempt before the window is gone answers at once.
    EXPECT_EQ(SendMessage(SaverWindow, WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_EQ(InputWatch.PromptActive, 1);
    EXPECT_TRUE(SaverClosed());
}

TEST_F(InputWatchTest, ClickNudgesTheCursor) {
    const int right = GetSystemMetrics(SM_CXSCREEN) - 1;
    const int bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
    struct Case {
        POINT at;
        POINT after;
    } cases[] = {
        {{100, 100}, {101, 99}},                              // right and up
        {{100, int16_t(bottom)}, {101, int16_t(bottom - 1)}}, // it could go right
        {{int16_t(right), 100}, {int16_t(right), 99}},        // it could go down
        {{int16_t(right), int16_t(bottom)}, {int16_t(right - 1), int16_t(bottom - 1)}}, // neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        InputWatch = InputWatchRecord{};
        MakeSaver();
        SetCursorPos(c.at.x, c.at.y);
        SendMessage(SaverWindow, WM_LBUTTONDOWN, 0, 0);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.after.x);
        EXPECT_EQ(p.y, c.after.y);
        EXPECT_TRUE(SaverClosed());
        TakeQuitMessage();
    }
}

TEST_F(InputWatchTest, KeepsTheActiveLookAndHidesTheCursor) {
    MakeSaver();
    EXPECT_EQ(SendMessage(SaverWindow, WM_NCACTIVATE, 0, 0), 0);
    EXPECT_NE(SendMessage(SaverWindow, WM_NCACTIVATE, 1, 0), 0);
    InputWatch.PromptActive = 1;
    EXPECT_NE(SendMessage(SaverWindow, WM_NCACTIVATE, 0, 0), 0);
    InputWatch.PromptActive = 0;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SendMessage(SaverWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(SaverWindow), HTCLIENT);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
}

} // namespace
