// Default window processing on window records alone, with a driver that records what
// the window manager asks of it.

#include "platform/core/emulated_display.h"
#include "platform/core/window_driver.h"
#include "platform/core/window_record.h"

#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the driver was asked, in order.
std::vector<std::string> asked;

// Turns the handle's value into decimal text, so a test can build the exact log entry it expects
// for a window whose handle is known only at run time.
std::string Name(HWND window) {
    return std::to_string(reinterpret_cast<uintptr_t>(window));
}

// The native window of a destroyed window goes.
void Retire(HWND window, bool) {
    asked.push_back("destroy " + Name(window));
}

// Logs the cursor's numeric value, so kArrow shows up as "cursor 32512". The null answer says that
// no cursor was shown before.
HCURSOR SetCursorShown(HCURSOR cursor) {
    asked.push_back("cursor " + std::to_string(reinterpret_cast<uintptr_t>(cursor)));
    return nullptr;
}

// Reads the title from the record rather than from an argument, so the entry shows what the record
// already held when the driver was told. The window must still have a record, since the lookup is
// dereferenced unchecked.
void TitleChanged(HWND window) {
    asked.push_back("title " + Name(window) + " " + FindWindowRecord(window)->title);
}

// The procedure of a window that leaves everything to the default processing, and
// notes each message that reaches it.
std::vector<UINT> received;
// Only messages sent through the window's procedure are noted. A test that calls DefWindowProc
// itself does not see that first message in the list, only those the default processing sends on.
LRESULT Default(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(message);
    return DefWindowProc(window, message, wParam, lParam);
}

const HCURSOR kArrow = reinterpret_cast<HCURSOR>(uintptr_t(32512));
constexpr const char* kClassWithCursor = "DefaultTestArrow";
constexpr const char* kClassWithoutCursor = "DefaultTestBlank";

// The two window classes are registered once for the suite, while the driver, both logs and the
// window are set up afresh for each test, since the logs are globals that would otherwise carry
// over.
class DefWindowProcTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        WNDCLASS c{};
        c.lpfnWndProc = &Default;
        c.hCursor = kArrow;
        c.lpszClassName = kClassWithCursor;
        ASSERT_NE(RegisterClass(&c), 0);
        c.hCursor = nullptr;
        c.lpszClassName = kClassWithoutCursor;
        ASSERT_NE(RegisterClass(&c), 0);
    }
    static void TearDownTestSuite() {
        UnregisterClass(kClassWithCursor, nullptr);
        UnregisterClass(kClassWithoutCursor, nullptr);
    }
    void SetUp() override {
        WindowDriver driver;
        driver.retireWindow = &Retire;
        driver.setCursor = &SetCursorShown;
        driver.titleChanged = &TitleChanged;
        InstallWindowDriver(driver);
        asked.clear();
        received.clear();
        window = MakeWindow();
    }
    // A window of the class with a cursor, titled "Tresk".
    static HWND MakeWindow() {
        // The record is filled in directly instead of going through window creation, so a test
        // starts with an empty message list.
        WindowRecord& record = NewWindowRecord();
        record.procedure = &Default;
        record.className = kClassWithCursor;
        record.title = "Tresk";
        return record.handle;
    }
    void TearDown() override {
        // Several tests destroy the window themselves, so it is removed here only if its record
        // still exists.
        if (FindWindowRecord(window) != nullptr) {
            DestroyWindowRecord(window);
        }
        InstallWindowDriver({});
    }
    // Looks the record up on each call and dereferences it unchecked, so it must not be used once
    // the test has destroyed the window.
    WindowRecord& Record() { return *FindWindowRecord(window); }

    HWND window = nullptr;
};

// What each message does, and answers, with the driver's part.
TEST_F(DefWindowProcTest, EachMessageAndWhatItAsksOfTheDriver) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
        bool destroyed;
        const char* driver; // what the driver is asked, "" for nothing
    };
    // WM_SETCURSOR carries the hit-test code in the low word and the mouse message in the high
    // word. The two values differ only in the low word, so the hit-test code alone decides between
    // the cases.
    const LPARAM client = LPARAM(MAKELONG(HTCLIENT, WM_MOUSEMOVE));
    const LPARAM caption = LPARAM(MAKELONG(HTCLIENT + 1, WM_MOUSEMOVE));
    // The system command rows fix which bits count: SC_CLOSE | 0x000F still closes, while SC_CLOSE
    // + 0x10 does not, so just the low four bits are ignored.
    const Case cases[] = {
        {"close destroys", WM_CLOSE, 0, 0, 0, true, "destroy"},
        {"Close of the system menu closes", WM_SYSCOMMAND, SC_CLOSE, 0, 0, true, "destroy"},
        {"whatever its low bits", WM_SYSCOMMAND, SC_CLOSE | 0x000F, 0, 0, true, "destroy"},
        {"other system commands do nothing", WM_SYSCOMMAND, SC_CLOSE + 0x10, 0, 0, false, ""},
        {"Alt+F4 closes", WM_SYSKEYDOWN, VK_F4, LPARAM(KF_ALTDOWN), 0, true, "destroy"},
        {"F4 without Alt does not", WM_SYSKEYDOWN, VK_F4, 0, 0, false, ""},
        {"nor does Alt+F5", WM_SYSKEYDOWN, VK_F4 + 1, LPARAM(KF_ALTDOWN), 0, false, ""},
        {"nor another key with Alt", WM_SYSKEYDOWN, 'X', LPARAM(KF_ALTDOWN), 0, false, ""},
        {"deactivation is let through", WM_NCACTIVATE, 0, 0, 1, false, ""},
        {"activation is let through", WM_NCACTIVATE, 1, 0, 1, false, ""},
        {"the class cursor in the client area", WM_SETCURSOR, 0, client, 1, false, "cursor 32512"},
        {"none over the frame", WM_SETCURSOR, 0, caption, 0, false, ""},
        {"other messages", WM_TIMER, 1, 0, 0, false, ""},
        {"painting is not default work here", WM_PAINT, 0, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        // Each case gets its own window, because the closing cases destroy theirs.
        HWND fresh = MakeWindow();
        EXPECT_EQ(DefWindowProc(fresh, c.message, c.wParam, c.lParam), c.answer);
        EXPECT_EQ(FindWindowRecord(fresh) == nullptr, c.destroyed);
        // The table can only say "destroy"; the handle is added here, once the window exists.
        std::string expected = c.driver;
        if (expected == "destroy") {
            expected += " " + Name(fresh);
        }
        // Comparing the whole list also catches a driver call too many, not just a missing one.
        EXPECT_EQ(asked, expected.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{expected});
        if (FindWindowRecord(fresh) != nullptr) {
            DestroyWindowRecord(fresh);
        }
    }
}

TEST_F(DefWindowProcTest, TheSystemMenusCloseGoesThroughTheWindowsOwnClose) {
    // WM_SYSCOMMAND is handed straight to the default processing and so is missing from the list
    // below, while the WM_CLOSE it leads to passes through the procedure.
    EXPECT_EQ(DefWindowProc(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    // A procedure may refuse it there; the default destroys the window.
    EXPECT_EQ(received, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(FindWindowRecord(window), nullptr);
}

// Alt+F4 is the system menu's Close, carried out only where Close is enabled, and from a
// child window on its top-level window.
TEST_F(DefWindowProcTest, AltF4IsCloseUnlessCloseIsGreyed) {
    const LPARAM alt = LPARAM(KF_ALTDOWN);
    // With Close greyed the key stops at once: the list stays empty, so not even WM_SYSCOMMAND is
    // sent.
    Record().closeGrayed = true;
    EXPECT_EQ(DefWindowProc(window, WM_SYSKEYDOWN, VK_F4, alt), 0);
    EXPECT_NE(FindWindowRecord(window), nullptr);
    EXPECT_TRUE(received.empty());
    Record().closeGrayed = false;
    WindowRecord& child = NewWindowRecord();
    child.procedure = &Default;
    child.parent = window;
    // The handle is copied out because the child may go with its parent, after which the reference
    // to its record must not be used.
    HWND childHandle = child.handle;
    EXPECT_EQ(DefWindowProc(childHandle, WM_SYSKEYDOWN, VK_F4, alt), 0);
    EXPECT_EQ(FindWindowRecord(window), nullptr);
    // The key goes to the child, yet the parent is closed. WM_DESTROY appears twice, once for each
    // of the two windows.
    EXPECT_EQ(received, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_DESTROY}));
    if (FindWindowRecord(childHandle) != nullptr) {
        DestroyWindowRecord(childHandle);
    }
}

TEST_F(DefWindowProcTest, AClassWithoutCursorLeavesTheCursorAlone) {
    Record().className = kClassWithoutCursor;
    EXPECT_EQ(DefWindowProc(window, WM_SETCURSOR, 0, LPARAM(MAKELONG(HTCLIENT, WM_MOUSEMOVE))), 0);
    // A class name that was never registered is treated like a class without a cursor: the answer
    // is 0 and the driver is not asked.
    Record().className = "NoSuchClass";
    EXPECT_EQ(DefWindowProc(window, WM_SETCURSOR, 0, LPARAM(MAKELONG(HTCLIENT, WM_MOUSEMOVE))), 0);
    EXPECT_TRUE(asked.empty());
}

TEST_F(DefWindowProcTest, TheTitleIsKeptAndShown) {
    // The byte above 0x7F must come through unchanged, in the record as well as in what the driver
    // is told.
    EXPECT_EQ(DefWindowProc(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Pal\xE9tte")), 1);
    EXPECT_EQ(Record().title, "Pal\xE9tte");
    EXPECT_EQ(DefWindowProc(window, WM_SETTEXT, 0, 0), 1); // no text is the empty one
    EXPECT_EQ(Record().title, "");
    SetWindowText(window, "Tresk Settings"); // through the window's procedure
    EXPECT_EQ(Record().title, "Tresk Settings");
    // Only SetWindowText goes through the procedure; the two direct calls before it leave no trace
    // here, though the driver hears of all three.
    EXPECT_EQ(received, std::vector<UINT>{WM_SETTEXT});
    EXPECT_EQ(asked, (std::vector<std::string>{"title " + Name(window) + " Pal\xE9tte",
                                               "title " + Name(window) + " ",
                                               "title " + Name(window) + " Tresk Settings"}));
}

TEST_F(DefWindowProcTest, TheTitleIsCopiedAsFarAsTheBufferHoldsIt) {
    struct Case {
        int size;
        LRESULT copied;
        const char* text; // what the buffer holds after
    };
    // The size includes the terminating null: 6 holds all of "Tresk", 5 cuts it to "Tres" and
    // answers 4, and 1 leaves room for the null alone. Zero and negative sizes write nothing, so
    // -3 must not be taken for a huge unsigned size.
    const Case cases[] = {
        {64, 5, "Tresk"}, {6, 5, "Tresk"},     {5, 4, "Tres"},
        {1, 0, ""},       {0, 0, "untouched"}, {-3, 0, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Filled anew for each case, so that a size which allows no writing can be told from one
        // that writes an empty text.
        char buffer[64] = "untouched";
        EXPECT_EQ(
            DefWindowProc(window, WM_GETTEXT, WPARAM(c.size), reinterpret_cast<LPARAM>(buffer)),
            c.copied);
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(DefWindowProc(window, WM_GETTEXT, 64, 0), 0); // no buffer
    EXPECT_EQ(DefWindowProc(window, WM_GETTEXTLENGTH, 0, 0), 5);

    char buffer[64];
    EXPECT_EQ(GetWindowText(window, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Tresk");
    EXPECT_EQ(GetWindowTextLength(window), 5);
}

TEST_F(DefWindowProcTest, TheBackgroundIsFilledWithTheClassBrush) {
    Record().clientWidth = 4;
    Record().clientHeight = 3;
    // The surface is larger than the 4 by 3 client area, so a fill that runs past the client area
    // shows up in the extra columns and rows.
    Record().surface = std::make_unique<EmulatedSurface>(6, 5);
    EmulatedSurface& surface = *Record().surface;
    auto paint = [&](uint8_t code) { surface.Fill(RECT{0, 0, 6, 5}, code); };
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);

    paint(WhiteCode);
    EXPECT_EQ(DefWindowProc(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0)
        << "a class without a brush leaves the background";
    Record().background = GetStockObject(BLACK_BRUSH);
    EXPECT_EQ(DefWindowProc(window, WM_ERASEBKGND, 0, 0), 0) << "no device context";
    // All 6 * 5 = 30 pixels are still white, so neither of the two refused calls drew anything.
    EXPECT_EQ(std::count(surface.Codes().begin(), surface.Codes().end(), WhiteCode), 30);

    EXPECT_EQ(DefWindowProc(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // For example, the pixel at 3,2 is the last black one, while 4,2 and 3,3 stay white.
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // The client area, as the record knows it, and nothing beyond.
            EXPECT_EQ(surface.Code(x, y), x < 4 && y < 3 ? BlackCode : WhiteCode);
        }
    }
    ReleaseDC(window, dc);
}

TEST_F(DefWindowProcTest, AStaleWindowGetsNothing) {
    HWND stale = window;
    // Dropping the record directly sends no message and asks nothing of the driver, which is why
    // both logs can be expected empty at the end.
    DestroyWindowRecord(stale);
    char buffer[8] = "kept";
    for (UINT message : {WM_CLOSE, WM_NCACTIVATE, WM_SETTEXT, WM_GETTEXTLENGTH, WM_SETCURSOR}) {
        SCOPED_TRACE(message);
        // A live window answers 1 to WM_NCACTIVATE and WM_SETTEXT and 5 to WM_GETTEXTLENGTH here,
        // so 0 throughout shows that the missing record decides before the message does.
        EXPECT_EQ(DefWindowProc(stale, message, 0, reinterpret_cast<LPARAM>("Tresk")), 0);
    }
    EXPECT_EQ(DefWindowProc(stale, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(DefWindowProc(stale, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(received.empty());
}

} // namespace
