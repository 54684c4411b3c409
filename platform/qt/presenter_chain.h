// Which presenter puts a host window's frames on the screen: once the window is on the
// screen, each kind is tried once, in the chain's order (the X window's shared-memory
// image on an X server; else the graphics processor's window where PLIMORA_PRESENTER
// chooses it; else buffers of the window's own on a Wayland surface), and the backing
// store presents until one opens and again after one can present no more.
#pragma once

#include "platform/qt/frame_presenter.h"

#include <memory>

std::unique_ptr<FramePresenter> MakePresenterChain(const PresentTarget& target);
