// Modal dialogs from templates, their controls by number, and message boxes.
//
// A dialog's procedure answers non-zero for a message it has handled; for the others the
// default dialog processing runs: Enter presses the default push button and Escape or a
// close request gives WM_COMMAND IDCANCEL. While a modal dialog runs, its owner is
// disabled (WM_ENABLE 0) and enabled again (WM_ENABLE 1) when the dialog has ended.
// Procedure instances are not needed on this desktop: the procedures are passed as they
// are, and the operations to make and free instances are left out.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"
#include "platform/window.h"

// Runs the dialog of template `templateId` modally and answers what EndDialog gave, or
// -1 when there is no such template or the dialog cannot be made. The procedure gets
// WM_INITDIALOG (word parameter: the first tab-stop control; answering non-zero puts
// the focus there), then every message of the dialog until it ends.
int DialogBox(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC procedure);
// The same from a template given by address (for templates built at run time).
int DialogBoxIndirect(HINSTANCE instance, const struct DialogTemplate* dialogTemplate, HWND owner,
                      DLGPROC procedure);
// Ends the dialog with the result once the current message has been handled.
BOOL EndDialog(HWND dialog, int result);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
void SetDlgItemText(HWND dialog, int id, const char* text);
// Copies at most size - 1 bytes and a terminator; answers the bytes copied.
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Message box styles and the icons they show.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// Shows a modal message box (text and caption are ANSI bytes; "\n" breaks lines) and
// answers the button pressed (IDOK, IDCANCEL, IDYES...); Escape or closing the box
// answers IDCANCEL where the box has Cancel, otherwise its only or first button.
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);
void MessageBeep(UINT kind);
