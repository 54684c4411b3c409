// The look of the controls of a dialog built from a template. The templates give each
// control a rectangle in dialog units, that is, in characters of the dialog's font; what
// a control draws besides its text must grow with that font too, or a label laid out to
// fit its rectangle no longer does:
// - a check box's or radio button's indicator is a square as high as the font's ascent
//   and one pixel more, its text half a dialog character after it (Qt's own styles keep
//   a fixed indicator of their own, wider than the templates leave room for);
// - a group box's frame starts at the middle of its title's line and the title sits on
//   the frame's top line, one dialog character from its left edge, inside the control's
//   rectangle (Qt's own styles put the title above the frame, lower the frame by a line
//   and so run it through the controls placed just under the title);
// - a push button, check box or radio button with the focus shows the old focus mark, a
//   dotted rectangle, whenever it has the focus (Qt's own styles show a mark only once a
//   key has moved the focus in the window, and the dialog manager moves it itself).
// Everything else is the application's style.
#pragma once

#include "platform/core/dialog_driver.h"

class QFont;
class QStyle;

// The dialog units of a font, in Qt's logical pixels.
DialogUnits UnitsOfFont(const QFont& font);

// The one style of every dialog control that draws an indicator or a group frame; made
// on first use, it lives as long as the application.
QStyle* DialogControlStyle();
