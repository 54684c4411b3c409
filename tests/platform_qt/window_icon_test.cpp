// The program's icon on its windows: a dialog, whose class names no icon, shows icon 100
// on the desktop as the saver's window does, pixel for pixel, and the windows name the
// installed desktop entry, where a Wayland compositor finds the drawn icon.

#include "tests/platform_qt/platform_fixture.h"

#include "platform/dialog.h"
#include "resources/icon.h"
#include "resources/tresk.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QWidget>

namespace {

HWND shownDialog = nullptr;

BOOL RememberingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG)
        shownDialog = dialog;
    return 0;
}

// Icon 100's colour at a pixel, as 0xAARRGGBB (0 where it is transparent).
uint32_t Icon100Pixel(int x, int y) {
    const int index = IconDigitIndex(kIcon100.rows[y][x]);
    return index < 0 ? 0 : kIconPalette16[index];
}

class WindowIconTest : public PlatformTest {};

TEST_F(WindowIconTest, ADialogShowsTheProgramsIcon) {
    shownDialog = nullptr;
    QImage shown;
    QTimer::singleShot(0, [&shown] {
        ASSERT_NE(shownDialog, nullptr);
        shown = WidgetOfWindow(shownDialog)->windowIcon().pixmap(32, 32).toImage();
        EndDialog(shownDialog, 0);
    });
    DialogBox(nullptr, IDD_GETPASSWORD, nullptr, RememberingDialogProc);
    ASSERT_EQ(shown.size(), QSize(32, 32));
    shown = shown.convertToFormat(QImage::Format_ARGB32);
    int mismatches = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t want = Icon100Pixel(x, y);
            const uint32_t got = shown.pixel(x, y);
            mismatches += want == 0 ? qAlpha(got) != 0 : got != want;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(WindowIconTest, TheWindowsNameTheInstalledDesktopEntry) {
    EXPECT_EQ(QGuiApplication::desktopFileName(), "plimora");
}

} // namespace
