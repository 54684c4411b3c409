// The caption and frame that the layer draws itself around a dialog that no window
// manager frames (the saver's prompt and notice): a thick border, and a caption with the
// window's icon, its title, and the Close box of its system menu, greyed while Close is.
#pragma once

#include "platform/types.h"

class QIcon;
class QWidget;

// Puts the frame around the dialog's widget: its controls move down and right by the
// border and the caption, and the widget grows by them.
void AddDrawnFrame(QWidget* dialog, HWND handle, const QIcon& icon);
