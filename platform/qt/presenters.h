// The presenters of a host window's frames, each behind the one interface
// (frame_presenter.h); the chain (presenter_chain.h) opens them in its order.
#pragma once

#include "platform/qt/frame_presenter.h"

#include <memory>

// Through the window's backing store, on the processor: always there.
std::unique_ptr<FramePresenter> MakeCpuPresenter(const PresentTarget& target);
// Onto the window's own X window from a shared-memory image (the X11 driver's); null
// where the display cannot be reached or the window's visual is not drawn into.
std::unique_ptr<FramePresenter> OpenX11Presenter(const PresentTarget& target);
// The graphics processor's window over the window (gl_window.h), where PLIMORA_PRESENTER
// chooses it; null otherwise.
std::unique_ptr<FramePresenter> OpenGpuPresenter(const PresentTarget& target);
// Buffers of the window's own on its Wayland surface (wayland_frames.h); null where the
// window is no Wayland surface or the compositor offers no shared memory for them.
std::unique_ptr<FramePresenter> OpenWaylandPresenter(const PresentTarget& target);
