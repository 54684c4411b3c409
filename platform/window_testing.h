// For tests that drive windows as a user and the windowing system would: through a
// window's native widget with Qt Test (typing into a field, pressing a button), and by
// the windowing system's own changes. Only a program that links Qt itself can use the
// widgets these answer.
#pragma once

#include "platform/types.h"

class QWidget;

// The widget of a window, or null when there is none.
QWidget* WidgetOf(HWND window);
// The window of a widget, or of its nearest ancestor that hosts one; null when none does.
HWND HandleOf(const QWidget* widget);

// The modal dialog or message box on top, or null.
HWND TopModal();
// Whether the window is a message box (a dialog of MessageBox's own). Its text is its
// control 0xFFFF, its buttons are the controls of their commands (IDOK, IDYES...).
bool IsMessageBox(HWND window);

// The window's surface made anew at another size, as when the screen changes: the record
// takes the size, the surface is erased (WM_ERASEBKGND), then the procedure gets
// WM_SIZE. Nothing happens for a window without a surface or when the size stays.
void ResizeSurfaceWindow(HWND window, int width, int height);
