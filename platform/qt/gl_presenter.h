// The presenter on the graphics processor: the surface's codes live in an 8-bit texture,
// sent again only in the rows changed since the last frame (none once the tile is
// complete); the 256 colours in a 256x1 texture, sent when they change; a fragment
// shader looks each pixel's code up in the colours, reading both textures at their
// texel centres with nearest filtering, so that each pixel is exactly the colour that
// the processor's conversion gives it. Its work per frame does not grow with the screen.
//
// GlPresenter draws with whatever OpenGL ES 2 (or compatible) context is current;
// OffscreenGl is such a context of its own, without any window (EGL, surfaceless or on a
// small pbuffer), drawing into a framebuffer object that is read back. Internal to the
// platform layer; no GL header leaks from here.
#pragma once

#include "platform/core/display_driver.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Whether a renderer's name is one of Mesa's software renderers.
bool SoftwareRenderer(const std::string& renderer);

class GlPresenter {
  public:
    GlPresenter() = default;
    GlPresenter(const GlPresenter&) = delete;
    GlPresenter& operator=(const GlPresenter&) = delete;
    ~GlPresenter(); // the context must be current, as for every call here

    // Builds the shaders and textures; false, with the reason in `why`, where it cannot.
    bool Open(std::string* why);
    // Draws the surface onto the current framebuffer, `framebufferHeight` high, at its
    // top left; rows go top first from the framebuffer's top (`topDown`, a window) or
    // from its bottom (an offscreen framebuffer read back row 0 first). False for a
    // surface larger than the context's textures can be.
    bool Draw(const EmulatedSurface& surface, bool topDown, int framebufferHeight);
    // The same onto a framebuffer of its own size, the surface's pixel `sourceX`,
    // `sourceY` at its top left (a window showing one part of the surface), black where
    // the surface does not reach.
    bool Draw(const EmulatedSurface& surface, bool topDown, int framebufferWidth,
              int framebufferHeight, int sourceX, int sourceY);
    // The bytes sent to the graphics processor by the last Draw.
    uint64_t BytesSent() const { return bytesSent_; }

  private:
    void SendCodes(const EmulatedSurface& surface);
    void SendColours();

    unsigned program_ = 0, codes_ = 0, colours_ = 0, corners_ = 0;
    int codesAt_ = -1, coloursAt_ = -1, sizeAt_ = -1, originAt_ = -1, topDownAt_ = -1;
    int maxSide_ = 0;
    int width_ = -1, height_ = -1;
    uint64_t codesGeneration_ = 0;
    bool haveColours_ = false;
    uint64_t coloursGeneration_ = 0;
    uint64_t bytesSent_ = 0;
};

// A context of the presenter's own, with no window: frames are drawn into a framebuffer
// object of the surface's size and read back.
class OffscreenGl {
  public:
    // The context; null, with the reason in `why`, where no EGL display or OpenGL ES 2
    // context can be had.
    static std::unique_ptr<OffscreenGl> Open(std::string* why);
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;
    ~OffscreenGl();

    // The renderer's name (GL_RENDERER), and whether it is a software one (llvmpipe,
    // softpipe, swrast), which costs the processor more than converting the frame.
    const std::string& Renderer() const { return renderer_; }
    bool Software() const;

    // Presents the surface; false, with the reason in `why`, where it cannot.
    bool Present(const EmulatedSurface& surface, std::string* why);
    uint64_t BytesSent() const { return presenter_ ? presenter_->BytesSent() : 0; }
    // Waits until the graphics processor has drawn every frame presented.
    void Finish() const;
    // What the last Present put on the screen: width x height pixels of 24-bit RGB,
    // row by row from the top.
    std::vector<uint8_t> Screen() const;
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    OffscreenGl() = default;
    bool MakeTarget(int width, int height, std::string* why);

    void* display_ = nullptr; // EGLDisplay
    void* context_ = nullptr; // EGLContext
    void* surface_ = nullptr; // EGLSurface, a 1x1 pbuffer where surfaceless is not offered
    std::string renderer_;
    std::unique_ptr<GlPresenter> presenter_;
    unsigned framebuffer_ = 0, target_ = 0;
    int width_ = 0, height_ = 0;
};

// The presenter on an X window through EGL, as OpenGL screen savers draw on a window that
// another program made: presented once per refresh (swap interval 1), where the driver
// keeps to it.
class WindowGl {
  public:
    // Null, with the reason in `why`, where the display offers no EGL or no context for
    // the window's visual. `display` is the window's Xlib connection. Without
    // `takeSoftware`, a software renderer is refused as soon as its name is known, before
    // any shader is built, and `software` set.
    static std::unique_ptr<WindowGl> Open(void* display, unsigned long window,
                                          unsigned long visualId, bool takeSoftware, bool* software,
                                          std::string* why);
    WindowGl(const WindowGl&) = delete;
    WindowGl& operator=(const WindowGl&) = delete;
    ~WindowGl();
    const std::string& Renderer() const { return renderer_; }
    // Draws the surface at the window's top left and swaps; false where it cannot.
    bool Present(const EmulatedSurface& surface);
    uint64_t BytesSent() const { return presenter_ ? presenter_->BytesSent() : 0; }

  private:
    WindowGl() = default;
    void *display_ = nullptr, *context_ = nullptr, *surface_ = nullptr;
    std::string renderer_;
    std::unique_ptr<GlPresenter> presenter_;
};
