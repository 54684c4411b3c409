// What putting a frame on a window's own surface came to, for the presenters that put
// frames themselves (an X window's, a Wayland surface's) and the widgets that take them.
#pragma once

#include "platform/core/display_driver.h"

#include <QWidget>

// What a frame put on a window's own surface came to, taken by the widget: shown, the
// surface has what an exposure asked for; without memory for it, the frames go through
// the widget's backing store from then on.
template <typename Output>
void TakeFrameResult(FrameResult result, QWidget* widget, Output& output, bool* exposed) {
    switch (result) {
    case FrameResult::Shown:
        *exposed = false;
        break;
    case FrameResult::NotShown:
        break;
    case FrameResult::NoMemory:
        output.reset();
        widget->setAttribute(Qt::WA_PaintOnScreen, false);
        widget->update();
        break;
    }
}
