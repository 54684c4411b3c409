// Qt input turned into messages: keys and their characters, the pointer and its
// buttons, activation, the first exposure, the cursor.

#include "tests/platform_qt/platform_fixture.h"

#include "platform/clock_testing.h"
#include "platform/cursor.h"
#include "platform/message_loop.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace {

using InputTest = PlatformTest;

// One keystroke as Qt reports it, beside the messages the window must get for it. Only the
// key-down number is stored; the test works out the key-up and character numbers from it.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    UINT down; // WM_KEYDOWN or WM_SYSKEYDOWN
    // Zero where the expected message names no virtual key, as in the accented row: there the
    // character message alone tells what was typed.
    WPARAM virtualKey;
    // The character follows the text rather than the key: Key_A gives 'a' or 'A' depending on the
    // text, while the virtual key is 'A' both times.
    int character; // of WM_CHAR / WM_SYSCHAR, -1 for none
};

// Space must stay the first row, because the auto-repeat test takes kKeyCases[0] and counts on it
// having a character. The non-ASCII rows follow Windows-1252: U+20AC becomes the byte 0x80, U+03A9
// has no byte and so gives no character message, U+0081 keeps its value, and the lone surrogate
// U+D83D gives none.
const KeyCase kKeyCases[] = {
    {"space", Qt::Key_Space, Qt::NoModifier, " ", WM_KEYDOWN, 32, 32},
    {"letter", Qt::Key_A, Qt::NoModifier, "a", WM_KEYDOWN, 'A', 'a'},
    {"capital", Qt::Key_A, Qt::ShiftModifier, "A", WM_KEYDOWN, 'A', 'A'},
    {"digit", Qt::Key_5, Qt::NoModifier, "5", WM_KEYDOWN, '5', '5'},
    {"shifted digit", Qt::Key_Exclam, Qt::ShiftModifier, "!", WM_KEYDOWN, '1', '!'},
    {"F1", Qt::Key_F1, Qt::NoModifier, "", WM_KEYDOWN, 112, -1},
    {"escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", WM_KEYDOWN, 27, 27},
    {"enter", Qt::Key_Return, Qt::NoModifier, "\r", WM_KEYDOWN, 13, 13},
    {"accented", Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)), WM_KEYDOWN, 0, 0xE9},
    {"euro", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)), WM_KEYDOWN, 0, 0x80},
    {"outside ANSI", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x3A9)), WM_KEYDOWN, 0, -1},
    {"undefined byte", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x81)), WM_KEYDOWN, 0, 0x81},
    {"half a character", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xD83D)), WM_KEYDOWN, 0,
     -1},
    {"Alt+F4", Qt::Key_F4, Qt::AltModifier, "", WM_SYSKEYDOWN, 115, -1},
    {"Alt+x", Qt::Key_X, Qt::AltModifier, "x", WM_SYSKEYDOWN, 'X', 'x'},
    {"Alt alone", Qt::Key_Alt, Qt::NoModifier, "", WM_SYSKEYDOWN, 18, -1},
};

// sendEvent runs the widget's handlers before it returns, so the event can live on the stack. The
// resulting key messages may still wait in the queue, which is why callers run
// DeliverPostedMessages before they look at the recorder.
void SendKey(QWidget* widget, QEvent::Type type, const KeyCase& c, bool autoRepeat = false) {
    QKeyEvent event(type, c.key, c.modifiers, c.text, autoRepeat);
    QApplication::sendEvent(widget, &event);
}

// Runs each row as a press and a release, then compares the whole sequence of key messages, order
// included. "Alt+x" must give WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, and "F1" just WM_KEYDOWN,
// WM_KEYUP.
TEST_F(InputTest, KeysGiveKeyAndCharacterMessages) {
    HWND window = MakeWindow();
    QWidget* widget = WidgetOfWindow(window);
    // The window refuses its system commands, so that Alt+F4 (its Close) leaves it there
    // for the keys after it.
    TheRecorder().respond = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* answer) {
        *answer = 0;
        return message == WM_SYSCOMMAND;
    };
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        // Drops the messages of the row before, so that index 0 below belongs to this row. The
        // respond hook is set once ahead of the loop and has to outlast this call.
        TheRecorder().Clear();
        SendKey(widget, QEvent::KeyPress, c);
        SendKey(widget, QEvent::KeyRelease, c);
        DeliverPostedMessages();
        UINT charMessage = c.down == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        UINT up = c.down == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP;
        std::vector<UINT> expected{c.down};
        // The test is for -1, not for zero: a character of 0 would still be expected as a message.
        if (c.character >= 0) {
            expected.push_back(charMessage);
        }
        expected.push_back(up);
        auto got = TheRecorder().Numbers(
            {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR});
        // An assertion that ends the test, because the [0] lookups below are valid only once the
        // down, up and character messages are known to be there.
        ASSERT_EQ(got, expected);
        const auto& messages = TheRecorder().messages;
        auto down = TheRecorder().Only(c.down);
        EXPECT_EQ(down[0].wParam, c.virtualKey);
        EXPECT_EQ(uint32_t(down[0].lParam) & KF_UP, 0u);
        EXPECT_NE(uint32_t(TheRecorder().Only(up)[0].lParam) & KF_UP, 0u);
        if (c.character >= 0) {
            EXPECT_EQ(TheRecorder().Only(charMessage)[0].wParam, WPARAM(c.character));
        }
        (void)messages;
    }
}

// The queue's copy of a key event wipes the key's text as it goes, but only where it is
// the text's last holder: a copy that another holder still reads is left as it is.
TEST_F(InputTest, AKeysTextIsWipedByItsLastHolderOnly) {
    QString typed = QStringLiteral("s\u00e9cret");
    // QStringLiteral points at static data that the string does not own. Detaching gives typed
    // storage of its own, with a count of holders that the wipe can go by.
    typed.detach();
    // Copying a QString shares its storage, so from here there are two holders of the same
    // characters.
    QString shared = typed;
    WipeKeyText(shared);
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_EQ(typed, QStringLiteral("s\u00e9cret"));

    // Pointer and length are taken before the wipe, since size() is 0 afterwards. constData()
    // never detaches, so this is the storage the wipe will work on.
    const QChar* storage = typed.constData();
    const qsizetype length = typed.size();
    WipeKeyText(typed);
    // Must hold before the loop below: had the string moved to other storage, reading through the
    // old pointer would touch freed memory.
    ASSERT_EQ(typed.constData(), storage); // the same storage, kept while the string lives
    EXPECT_TRUE(typed.isEmpty());
    // Goes by the old length, 6 characters, to show that the characters themselves were zeroed and
    // the string was not merely cut to length 0.
    for (qsizetype i = 0; i < length; ++i) {
        EXPECT_EQ(storage[i].unicode(), 0) << i;
    }

    // Through the queue: the key's text that the test still holds reads as it did once the
    // queue has let its copy go.
    HWND window = MakeWindow();
    const QString held = QString::fromLatin1("k"); // storage of its own, shared by the event
    QKeyEvent event(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, held);
    QApplication::sendEvent(WidgetOfWindow(window), &event);
    DeliverPostedMessages();
    EXPECT_EQ(TheRecorder().Only(WM_CHAR).at(0).wParam, WPARAM('k'));
    EXPECT_EQ(held, QStringLiteral("k"));
    // The event is a third holder beside the test and the queue's copy, and it too must keep its
    // text.
    EXPECT_EQ(event.text(), QStringLiteral("k"));
}

// One press and two repeats with no release between them must give three key-downs and three
// characters: repeats are neither merged nor dropped.
TEST_F(InputTest, AutoRepeatGivesTheCharacterAgainMarkedAsRepeat) {
    HWND window = MakeWindow();
    QWidget* widget = WidgetOfWindow(window);
    const KeyCase& space = kKeyCases[0];
    SendKey(widget, QEvent::KeyPress, space);
    SendKey(widget, QEvent::KeyPress, space, true);
    SendKey(widget, QEvent::KeyPress, space, true);
    DeliverPostedMessages();
    auto downs = TheRecorder().Only(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(uint32_t(downs[0].lParam) & KF_REPEAT, 0u);
    EXPECT_NE(uint32_t(downs[1].lParam) & KF_REPEAT, 0u);
    EXPECT_EQ(TheRecorder().Only(WM_CHAR).size(), 3u);
}

// Each button is pressed and released at (12, 34), then two moves are sent with no button held.
TEST_F(InputTest, PointerMovesAndButtonsArriveWithClientPositions) {
    HWND window = MakeWindow();
    QWidget* widget = WidgetOfWindow(window);
    struct ButtonCase {
        Qt::MouseButton button;
        UINT down, up;
    };
    const ButtonCase buttons[] = {{Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP},
                                  {Qt::RightButton, WM_RBUTTONDOWN, WM_RBUTTONUP},
                                  {Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const ButtonCase& b : buttons) {
        TheRecorder().Clear();
        QTest::mousePress(widget, b.button, Qt::NoModifier, QPoint(12, 34));
        QTest::mouseRelease(widget, b.button, Qt::NoModifier, QPoint(12, 34));
        DeliverPostedMessages();
        auto down = TheRecorder().Only(b.down);
        ASSERT_EQ(down.size(), 1u);
        // The position is packed into lParam with x in the low word and y in the high word: (12,
        // 34) is 34 * 65536 + 12 = 2228236.
        EXPECT_EQ(LOWORD(uint32_t(down[0].lParam)), 12);
        EXPECT_EQ(HIWORD(uint32_t(down[0].lParam)), 34);
        EXPECT_EQ(TheRecorder().Only(b.up).size(), 1u);
        auto cursor = TheRecorder().Only(WM_SETCURSOR);
        ASSERT_FALSE(cursor.empty());
        // The high word of WM_SETCURSOR's lParam carries the mouse message that caused it, so the
        // first one must name the press, not the release.
        EXPECT_EQ(HIWORD(uint32_t(cursor[0].lParam)), b.down);
    }

    TheRecorder().Clear();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), widget->mapToGlobal(QPointF(5, 6)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent move2(QEvent::MouseMove, QPointF(7, 9), widget->mapToGlobal(QPointF(7, 9)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent before anything is delivered, so the count below also shows that two waiting moves are
    // not merged into one.
    QApplication::sendEvent(widget, &move2);
    DeliverPostedMessages();
    auto moves = TheRecorder().Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u); // tracking: moves without a button count too
    EXPECT_EQ(moves[1].lParam, LPARAM(MAKELONG(7, 9)));
    // Both cursor messages come ahead of both moves: they arrive while Qt's events are being
    // handled, whereas the moves wait for DeliverPostedMessages.
    EXPECT_EQ(TheRecorder().Numbers({WM_SETCURSOR, WM_MOUSEMOVE}),
              (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR, WM_MOUSEMOVE, WM_MOUSEMOVE}));
}

TEST_F(InputTest, DeactivationOfTheWindowAndOfTheApplicationAreSent) {
    HWND window = MakeFullScreenWindow();
    QWidget* widget = WidgetOfWindow(window);
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == widget; }));
    // Drops the messages of the window's own activation, so that the first ones recorded from here
    // on are those of losing it.
    TheRecorder().Clear();
    // A plain Qt widget, not made through MakeWindow. With it active, no window of the layer is,
    // hence the null from GetActiveWindow below.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(RunUntil([&] { return !TheRecorder().Only(WM_ACTIVATE).empty(); }));
    EXPECT_EQ(TheRecorder().Only(WM_NCACTIVATE)[0].wParam, 0u);
    EXPECT_EQ(TheRecorder().Only(WM_ACTIVATE)[0].wParam, WA_INACTIVE);
    EXPECT_EQ(GetActiveWindow(), nullptr);

    TheRecorder().Clear();
    // The signal is emitted by hand, so the application's real state does not change. Nothing is
    // pumped before the check: WM_ACTIVATEAPP must have arrived by the time emit returns.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    auto app = TheRecorder().Only(WM_ACTIVATEAPP);
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app[0].wParam, 0u);
}

TEST_F(InputTest, RefusedDeactivationTakesTheActivationBack) {
    HWND window = MakeFullScreenWindow();
    QWidget* widget = WidgetOfWindow(window);
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == widget; }));
    TheRecorder().respond = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* answer) {
        *answer = 0;
        // Only the deactivating WM_NCACTIVATE, with wParam 0, is answered with the refusing 0; the
        // activating one is left alone so that the window can become active again.
        return m == WM_NCACTIVATE && w == 0;
    };
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(RunUntil([&] { return !TheRecorder().Only(WM_NCACTIVATE).empty(); }));
    EXPECT_TRUE(RunUntil([&] { return QApplication::activeWindow() == widget; }));
    EXPECT_EQ(GetActiveWindow(), window);
}

// The layer's focus is the window manager's: Qt's focus moving into a window reaches it,
// except into a window that refuses input (the saver made again under its prompt).
TEST_F(InputTest, QtsFocusCountsOnlyInAWindowThatTakesInput) {
    // Qt activates a window and focuses it (the user clicks into it).
    auto focusedBy = [](QWidget* widget) {
        widget->activateWindow();
        widget->setFocus(Qt::MouseFocusReason);
        // Waits for Qt's own focus, so a true result says nothing yet about GetFocus, which the
        // test compares separately.
        return RunUntil([widget] { return QApplication::focusWidget() == widget; });
    };
    HWND saver = MakeWindow();
    QWidget* saverWidget = WidgetOfWindow(saver);
    ASSERT_TRUE(focusedBy(saverWidget));
    HWND prompt = MakeWindow();
    QWidget* promptWidget = WidgetOfWindow(prompt);
    ASSERT_TRUE(focusedBy(promptWidget));
    EXPECT_EQ(GetFocus(), prompt);

    EnableWindow(saver, 0);
    // Qt's focus does move to the saver here, and only the layer's stays behind. That needs
    // EnableWindow to leave the QWidget itself enabled, as Qt gives no focus to a disabled widget.
    ASSERT_TRUE(focusedBy(saverWidget));
    EXPECT_EQ(GetFocus(), prompt);

    EnableWindow(saver, 1);
    // Qt's focus is already in the saver, and focusing it again would change nothing. Going by way
    // of the prompt makes the next step a real move into the saver.
    ASSERT_TRUE(focusedBy(promptWidget));
    ASSERT_TRUE(focusedBy(saverWidget));
    EXPECT_EQ(GetFocus(), saver);
}

TEST_F(InputTest, SetActiveWindowActivatesAndAnswersTheWindowActiveBefore) {
    HWND first = MakeWindow();
    HWND second = MakeWindow();
    SetActiveWindow(first);
    ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == first; }));
    TheRecorder().Clear();
    EXPECT_EQ(SetActiveWindow(second), first);
    ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == second; }));
    bool secondActivated = false, firstDeactivated = false;
    // Looks through all the activation messages, because both windows get them and the test does
    // not fix which comes first.
    for (const Received& r : TheRecorder().Only(WM_ACTIVATE)) {
        secondActivated = secondActivated || (r.window == second && r.wParam != WA_INACTIVE);
        firstDeactivated = firstDeactivated || (r.window == first && r.wParam == WA_INACTIVE);
    }
    EXPECT_TRUE(secondActivated);
    EXPECT_TRUE(firstDeactivated);
}

TEST_F(InputTest, FirstExposureErasesTheBackgroundOnce) {
    HWND window = MakeWindow();
    ASSERT_TRUE(RunUntil([] { return !TheRecorder().Only(WM_ERASEBKGND).empty(); }));
    EXPECT_NE(TheRecorder().Only(WM_ERASEBKGND)[0].wParam, 0u); // a device context
    // A second paint after the first exposure; the count must still be 1 once its events have run.
    WidgetOfWindow(window)->repaint();
    QApplication::processEvents();
    EXPECT_EQ(TheRecorder().Only(WM_ERASEBKGND).size(), 1u);
}

TEST_F(InputTest, CursorMovesWithinTheScreenAndHides) {
    HWND window = MakeWindow();
    struct CursorCase {
        int x, y, expectX, expectY;
    };
    // The last valid coordinate is one less than the size: on a screen 800 wide it is 799, and a
    // request for 800 must end at 799.
    int right = GetSystemMetrics(SM_CXSCREEN) - 1;
    int bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
    const CursorCase cases[] = {
        {40, 50, 40, 50}, {-5, 10, 0, 10}, {right + 1, bottom + 1, right, bottom}};
    for (const CursorCase& c : cases) {
        SetCursorPos(c.x, c.y);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.expectX);
        EXPECT_EQ(p.y, c.expectY);
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(WidgetOfWindow(window)->cursor().shape(), Qt::ArrowCursor);
    // SetCursor answers the cursor set before, here the arrow, so the result is not null although
    // the new cursor is. A null cursor shows on the widget as Qt's blank shape.
    EXPECT_NE(SetCursor(nullptr), nullptr);
    EXPECT_EQ(WidgetOfWindow(window)->cursor().shape(), Qt::BlankCursor);
}

} // namespace
