// The cursor: its position in screen coordinates (device pixels), moving it, hiding it.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

void GetCursorPos(POINT* point);
// Moves the cursor; the position is held within the screen, and a windowing system may
// refuse the move altogether, so read it back to know where it went.
void SetCursorPos(int x, int y);
// The cursor shown over the program's windows; none (null) hides it. Answers the
// cursor that was set before.
HCURSOR SetCursor(HCURSOR cursor);
// The desktop's arrow, by its number.
constexpr int IDC_ARROW = 32512;
HCURSOR LoadCursor(HINSTANCE instance, int cursor);
