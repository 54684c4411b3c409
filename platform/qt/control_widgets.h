// The widgets of a dialog's controls: one made for each row of the template, showing what
// the dialog manager says the control holds.
#pragma once

#include "platform/core/dialog_driver.h"
#include "platform/dialog_template.h"
#include "platform/types.h"

class QWidget;

// An icon control's size: the icons' own, in pixels.
constexpr int kIconSize = 32;

// The widget of the template's control `control`, whose window is `handle`, inside
// `parent`: a button, an edit field or a static control of the control's kind.
QWidget* MakeControlWidget(const DialogControl& control, HWND handle, QWidget* parent);

// Whether the control frames others (a frame or a group box), and so lies beneath them.
bool FramesOtherControls(const DialogControl& control);

// Whether the control is a static control that shows an icon.
bool IsIconControl(const DialogControl& control);

// Shows in the control's widget what the dialog manager says the control now holds.
void ShowControlState(HWND control, ControlChange change);
