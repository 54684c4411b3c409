// The form of a dialog template, as the resources hold them: the dialog's style,
// caption, font and rectangle, and its controls in template order (which is also the
// tab order), each with its kind, style bits, text, number and rectangle. Positions
// and sizes are in dialog units: a quarter of the font's average character width
// across, an eighth of its height down.
#pragma once

#include "platform/types.h"

#include <cstddef>

// Dialog styles, besides the window styles of platform/window.h.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;

// The three control classes; the style's low bits choose the kind within a class.
enum class ControlClass : BYTE { Button, Edit, Static };

// Button kinds (low 4 bits of a button's style).
constexpr DWORD kButtonKindBits = 0x0F;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_LEFTTEXT = 0x20;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020; // typed characters are shown masked
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// Static kinds (low 5 bits of a static's style) and flags.
constexpr DWORD kStaticKindBits = 0x1F;
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03; // the text names the icon resource ("#100"), or is empty
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_SIMPLE = 0x0B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
constexpr DWORD SS_NOPREFIX = 0x80; // "&" is shown, not taken as a mnemonic

struct DialogControl {
    ControlClass kind;
    DWORD style;      // kind bits | WS_ flags (WS_TABSTOP, WS_GROUP, WS_BORDER, WS_DISABLED...)
    const char* text; // ANSI bytes; null for none
    int16_t id;       // -1 for controls that are never addressed
    int16_t x, y, cx, cy;
};

struct DialogTemplate {
    WORD id;
    DWORD style; // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME ...
    const char* caption;
    const char* fontName;
    int16_t fontPoints;
    int16_t x, y, cx, cy;
    const DialogControl* controls;
    size_t controlCount;
};

// The template with that number among the program's (platform/resource_tables.h), or
// null.
const DialogTemplate* FindDialogTemplate(WORD id);
