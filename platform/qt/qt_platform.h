// What the Qt side of the platform layer shares between its files. Internal: nothing
// here crosses the platform interface.
#pragma once

#include "platform/core/window_system.h"
#include "platform/message_loop.h"
#include "platform/types.h"
#include "platform/window.h"
#include "platform/x11/x11_driver.h"

#include <QPoint>
#include <QRect>

#include <string>

class QKeyEvent;
class QPixmap;
class QString;
class QWidget;

// Starts the application with no arguments if the entry routine has not.
void EnsureApplication();
// Hands the window manager the driver's part of its work (platform/core/window_driver.h).
void InstallQtWindowDriver();
// The driver's native windows (window.cpp), added to the operations it installs.
void AddNativeWindows(struct WindowDriver& driver);

// The interface speaks device pixels; Qt places widgets in its own logical pixels.
double DeviceRatio();
int ToDevice(double logical);
double FromDevice(int device);
// A widget's size in the device pixels of its own screen.
QSize DeviceSize(const QWidget* widget);

// The screens in Qt's global logical coordinates: the primary screen, and the virtual
// desktop, the smallest rectangle that holds every screen.
QRect PrimaryScreenGeometry();
QRect DesktopGeometry();
// The interface's screen coordinates (device pixels, the primary screen's top-left corner
// at 0,0) to and from Qt's global logical coordinates.
QPoint GlobalFromScreen(int x, int y);
QPoint ScreenFromGlobal(const QPoint& global);

// The widget of a window, and the window of a widget (or of its nearest ancestor that
// hosts one); null when there is none.
QWidget* WidgetOf(HWND window);
HWND HandleOf(const QWidget* widget);
void TieWidget(QWidget* widget, HWND window);
// Hides a widget whose window is gone and deletes it at once when no Qt event is being
// handled, else when the wait for Qt's events has returned.
void RetireWidget(QWidget* widget);
void DeleteRetiredWidgets();

// Queues a key from Qt (PostInput, platform/core/window_system.h) with its characters,
// keeping Qt's event for a control that Qt edits itself.
void PostKeyInput(HWND window, const QKeyEvent* event, UINT message, WPARAM wParam, LPARAM lParam,
                  const std::string& characters);
// The characters of a key's text that the ANSI set holds, for TranslateMessage, added to
// `characters`; the others give none. The caller wipes `characters` once it is used.
void KeyCharacters(const QString& text, std::string* characters);
// Wipes a key's text and empties it when this is its last holder; where another copy
// still shares its characters (the queue's copy of the event), this one only lets go of
// them, and that copy's last holder wipes them.
void WipeKeyText(QString& text);
// Hands the message queue the driver's part of its work (platform/core/loop_driver.h).
void InstallQtLoopDriver();
// Offers a key event of a dialog's or message box's widget to the hook.
bool FilterDialogKey(QWidget* receiver, QKeyEvent* event);
void InstallDialogKeyFilter();

// Keys: the virtual key of a Qt key event, and the long parameter of its message.
WPARAM VirtualKeyOf(const QKeyEvent* event);
LPARAM KeyLParam(const QKeyEvent* event, bool release);
bool IsSystemKey(const QKeyEvent* event);
UINT KeyMessageOf(const QKeyEvent* event, bool release);

// The cursor that SetCursor last set, applied to a window's widget.
void ApplyCursor(QWidget* widget);

// The picture of an icon handle (LoadIcon), or a null pixmap.
QPixmap IconPixmap(HICON icon);
// The program's icon (its icon resource), or a null pixmap where it has none.
QPixmap ProgramIconPixmap();

// Keeps the layer's keyboard focus (platform/core/input_routing.h) where Qt moves its own.
void FollowQtFocus();

// Hands the X11 driver what it needs of Qt (platform/x11/x11_driver.h); nothing without that
// driver.
void GiveX11Services();
