// Message boxes: a dialog that the dialog manager builds from the box's style and text
// and runs like any other dialog (its keys, its focus, its modal loop), so that a driver
// only draws its controls. Internal to the platform layer.
#pragma once

#include "platform/dialog_template.h"
#include "platform/types.h"
#include "platform/window.h"

#include <string>
#include <vector>

// The commands of the box's buttons in order (an unknown button set is MB_OK's), the one
// that has the default at first (MB_DEFBUTTON2, MB_DEFBUTTON3, else the first), and what
// Escape, Alt+F4 or a close request answers: IDCANCEL where the box has Cancel, else its
// first button.
std::vector<int> MessageBoxButtons(UINT style);
int MessageBoxDefaultButton(UINT style);
int MessageBoxCloseAnswer(UINT style);
// The text of a button of a box ("OK", "&Yes"...), its "&" marking the mnemonic.
const char* MessageBoxButtonText(int id);

// The numbers of a box's controls beside its buttons (which have their commands'): the
// text, and the icon where the style names one.
constexpr int16_t kMessageBoxTextId = -1; // 0xFFFF
constexpr int16_t kMessageBoxIconId = 20;

// The layout of a box in dialog units, in the font that the driver draws it in:
// - the icon of the style (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
//   MB_ICONASTERISK; none for the others) as an icon static naming the desktop's icon,
//   at the top left, a margin in from the edges;
// - the text, as a static control that shows its "&" as it stands, beside the icon: as
//   wide as the text's widest line once wrapped at the most a line may take (the less of
//   kMostTextWidth units and three quarters of the primary screen), as high as its
//   lines, its top level with the icon's;
// - below them the buttons of the style in its order, each of the one size, the default
//   one BS_DEFPUSHBUTTON, the first starting the group and every one a tab stop, at the
//   box's right edge;
// - the box as wide as the widest of the icon and text, the buttons and the caption (with
//   room for the title bar's own buttons), and high enough for all of it.
// The box names no font: the driver draws it in the desktop's own. The template points
// into the layout, which therefore stays where it was made.
class MessageBoxLayout {
  public:
    MessageBoxLayout(const char* text, const char* caption, UINT style);
    MessageBoxLayout(const MessageBoxLayout&) = delete;
    MessageBoxLayout& operator=(const MessageBoxLayout&) = delete;

    const DialogTemplate& Template() const { return template_; }

  private:
    std::string text_;
    std::string caption_;
    std::string iconName_;
    std::vector<DialogControl> controls_;
    DialogTemplate template_{};
};

// The layout's measures, in dialog units.
constexpr int kMessageBoxMarginX = 6;
constexpr int kMessageBoxMarginY = 5;
constexpr int kMessageBoxIconGap = 10;   // between the icon and the text
constexpr int kMessageBoxButtonsGap = 5; // between the text and the buttons
constexpr int kMessageBoxButtonWidth = 46;
constexpr int kMessageBoxButtonHeight = 13;
constexpr int kMessageBoxButtonGap = 4; // between two buttons
constexpr int kMostTextWidth = 185;     // the longest line, before it wraps
constexpr int kCaptionRoom = 28;        // beside the caption, for the title bar's buttons
// The desktop's icons are 32 pixels square.
constexpr int kMessageBoxIconPixels = 32;

// The procedure of message boxes: as it opens, the box is centred over its owner (or the
// primary screen where it has none) and its default button takes the focus; a button
// ends it with its command, and IDCANCEL (Escape, a close request) with its close
// answer.
BOOL MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
