// A window of a class shown natively as the window manager decides: one that covers the
// screen is raised to the top and activated; an ordinary one is only shown, its place
// and activation left to the windowing system.

#include "tests/platform_qt/platform_fixture.h"

#include "platform/window.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

// Counts the raises of a widget: each one changes its place in the stacking order.
class RaiseCounter : public QObject {
  public:
    int raises = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) {
            ++raises;
        }
        return QObject::eventFilter(watched, event);
    }
};

class ShowHostedTest : public PlatformTest {};

TEST_F(ShowHostedTest, OnlyAWindowThatCoversTheScreenIsRaisedAsItShows) {
    struct Case {
        const char* name;
        bool coversScreen;
        bool raised;
    };
    const Case cases[] = {
        {"an ordinary window is left to the windowing system", false, false},
        {"a window that covers the screen comes to the top", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = c.coversScreen
                          ? MakeWindow(WS_POPUP, WS_EX_TOPMOST, GetSystemMetrics(SM_CXSCREEN),
                                       GetSystemMetrics(SM_CYSCREEN))
                          : MakeWindow(WS_POPUP);
        QWidget* widget = WidgetOfWindow(window);
        ASSERT_NE(widget, nullptr);
        RaiseCounter counter;
        widget->installEventFilter(&counter);
        ShowWindow(window, SW_SHOW);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_EQ(counter.raises > 0, c.raised);
        if (c.coversScreen) {
            EXPECT_TRUE(RunUntil([&] { return widget->isActiveWindow(); }));
        }
        widget->removeEventFilter(&counter);
        DestroyWindow(window);
    }
}

} // namespace
