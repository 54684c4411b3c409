// Windows and window classes: creation, destruction, default processing, showing,
// enabling, titles, the screen's metrics and registered messages. Coordinates and
// sizes are in device pixels of the screen.
#pragma once

#include "platform/types.h"

struct HICON__;
struct HMENU__;
struct HCURSOR__;
using HICON = HICON__*;
using HMENU = HMENU__*;
using HCURSOR = HCURSOR__*;
using ATOM = WORD;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_SAVEBITS = 0x0800;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

constexpr int16_t CW_USEDEFAULT = int16_t(0x8000);

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor; // none: the window shows no cursor until its procedure sets one
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// What WM_CREATE's long parameter points to.
struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy, cx, y, x;
    DWORD style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

// Non-zero when the class was registered; 0 when the name is taken or invalid.
ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(const char* className, HINSTANCE instance);

// Creates the window, sends it WM_CREATE before returning (a procedure that answers -1
// refuses the creation, and then no window exists), and shows it when the style has
// WS_VISIBLE. A pop-up window of the primary screen's size is shown full-screen,
// frameless, and with WS_EX_TOPMOST above other windows with keyboard and pointer
// grabbed where the windowing system allows it. Null when it cannot be made.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param);
// Sends WM_DESTROY, then the window is gone: its timers stop and its handle is stale.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// The default processing beneath every window procedure. WM_CLOSE destroys the window;
// WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE; WM_NCACTIVATE answers 1 (the change is let
// through); WM_ERASEBKGND fills the client area with the class brush.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);

// Enabling and disabling send WM_ENABLE (word parameter 1 enabled, 0 disabled) when the
// state changes. Returns non-zero when the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
// Gives the keyboard focus to the window or control; returns the one that had it.
HWND SetFocus(HWND window);
HWND GetFocus();

// The top-level window with that class name and title, the topmost first; a null
// argument matches any. Titles compare exactly.
HWND FindWindow(const char* className, const char* title);
void SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
int GetWindowTextLength(HWND window);

// The window's outer rectangle in screen coordinates; MoveWindow sets it.
void GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// The top-left corner that centres a window of `width` x `height` over the rectangle
// `over`: (left + right) / 2 + (-width) / 2 across and likewise down, each sum and
// difference a 16-bit coordinate and each half truncated toward zero. The layer centres
// its message boxes over their owners by the same rule.
POINT CentredCorner(const RECT& over, int width, int height);

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
// The style words of the window (GWL_STYLE, GWL_EXSTYLE); 0 for other indices.
DWORD GetWindowLong(HWND window, int index);
// The instance, the parent of a child window (null for a top-level one) or a control's
// number. The result is a word wide enough to carry a handle, as WPARAM is.
WPARAM GetWindowWord(HWND window, int index);

constexpr UINT GW_OWNER = 4;
HWND GetWindow(HWND window, UINT relation);
HWND GetParent(HWND window);

// Screen metrics in device pixels. Screen coordinates put the primary screen's top-left
// corner at 0,0; the virtual desktop, the rectangle that holds every screen, may start
// left of or above it, at negative coordinates.
constexpr int SM_CXSCREEN = 0; // the primary screen
constexpr int SM_CYSCREEN = 1;
constexpr int SM_XVIRTUALSCREEN = 76; // the virtual desktop
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_PENWINDOWS = 41; // 0: this desktop has no pen extension
int GetSystemMetrics(int index);

// A message number from 0xC000 up, the same for every registration of the same name
// (compared without regard to case) in this process; 0 for an empty name.
UINT RegisterWindowMessage(const char* name);

// Icons: the desktop's own (instance null, IDI_ numbers) or the program's resource 100.
constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_HAND = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_EXCLAMATION = 32515;
constexpr int IDI_ASTERISK = 32516;
HICON LoadIcon(HINSTANCE instance, int icon);

// The system menu: only its Close command is kept, to be greyed.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
HMENU GetSystemMenu(HWND window, BOOL revert);
// Answers the previous state (MF_ENABLED or MF_GRAYED), or -1 for an unknown item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
