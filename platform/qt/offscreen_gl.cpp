/*
 * Draws surfaces into a texture through OpenGL ES 2 with no window, and reads the result back as
 * RGB bytes. Open builds display, context and presenter in turn, storing each in the object as
 * soon as it exists, so that a failure at a later step leaves the destructor to release what was
 * made. Present then sizes the framebuffer's texture to the surface and draws into it, and Screen
 * reads back the size that Present last recorded. The GL calls act on whichever context is current
 * on the calling thread.
 */
#include "platform/qt/egl_context.h"

#include <cstring>

std::unique_ptr<OffscreenGl> OffscreenGl::Open(std::string* why) {
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl);
    // Mesa's surfaceless platform needs no display server; elsewhere the default display.
    EGLDisplay display = EGL_NO_DISPLAY;
    // Asked without a display, as these client extensions decide which kind of display to get.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr &&
        HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        *why = "no EGL display";
        return nullptr;
    }
    // From here on an early return ends in eglTerminate; until display_ is set the destructor does
    // nothing.
    gl->display_ = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE ||
        eglChooseConfig(display, configAttributes, &config, 1, &configs) != EGL_TRUE ||
        configs == 0) {
        *why = "no OpenGL ES 2 configuration on the EGL display";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        *why = EglError("eglCreateContext");
        return nullptr;
    }
    gl->context_ = context;
    EGLSurface surface = EGL_NO_SURFACE;
    // Without this extension a context cannot be made current with no surface, so a pbuffer of 1
    // by 1 pixel stands in; the drawing itself goes to the framebuffer's texture. This is why the
    // configuration must support pbuffers.
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            *why = EglError("eglCreatePbufferSurface");
            return nullptr;
        }
        gl->surface_ = surface;
    }
    gl->presenter_ = StartPresenter(display, surface, context, &gl->renderer_, true, why);
    return gl->presenter_ ? std::move(gl) : nullptr;
}

OffscreenGl::~OffscreenGl() {
    if (display_ == nullptr)
        return;
    auto display = static_cast<EGLDisplay>(display_);
    if (context_ != nullptr) {
        // GL deletions act on the current context, so it is made current before the presenter,
        // framebuffer and texture go, and released before it is destroyed. With no pbuffer,
        // surface_ is null, which is EGL_NO_SURFACE.
        eglMakeCurrent(display, static_cast<EGLSurface>(surface_),
                       static_cast<EGLSurface>(surface_), static_cast<EGLContext>(context_));
        presenter_.reset();
        if (framebuffer_ != 0)
            glDeleteFramebuffers(1, &framebuffer_);
        if (target_ != 0)
            glDeleteTextures(1, &target_);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(context_));
    }
    if (surface_ != nullptr)
        eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    eglTerminate(display);
}

bool OffscreenGl::Software() const {
    return SoftwareRenderer(renderer_);
}

// The framebuffer drawn into: a texture of 8-bit channels (a renderbuffer of them is an
// extension on OpenGL ES 2).
bool OffscreenGl::MakeTarget(int width, int height, std::string* why) {
    if (framebuffer_ != 0 && width == width_ && height == height_)
        return true;
    if (framebuffer_ == 0)
        glGenFramebuffers(1, &framebuffer_);
    if (target_ == 0)
        target_ = NearestTexture();
    glBindTexture(GL_TEXTURE_2D, target_);
    // Null pixels allocate storage without filling it. A new size gives the same texture new
    // storage, so the framebuffer and texture names last until the destructor.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *why = "the offscreen framebuffer is not complete";
        // A zero size keeps the next call from taking the early return above with an incomplete
        // framebuffer, and makes Screen return nothing.
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool OffscreenGl::Present(const EmulatedSurface& surface, std::string* why) {
    const int width = surface.Width(), height = surface.Height();
    // An empty surface counts as presented: the recorded size makes Screen return an empty vector,
    // and the next surface with pixels differs from it, so MakeTarget allocates again.
    if (width == 0 || height == 0) {
        width_ = width;
        height_ = height;
        return true;
    }
    if (!MakeTarget(width, height, why))
        return false;
    if (!presenter_->Draw(surface, false, height)) {
        *why = "the surface is larger than the graphics processor's textures";
        return false;
    }
    return true;
}

void OffscreenGl::Finish() const {
    glFinish();
}

std::vector<uint8_t> OffscreenGl::Screen() const {
    std::vector<uint8_t> rgba(size_t(width_) * size_t(height_) * 4);
    if (rgba.empty())
        return {};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb(size_t(width_) * size_t(height_) * 3);
    // Drops each pixel's alpha: for i = 1, bytes 4 to 6 of rgba go to bytes 3 to 5 of rgb.
    for (size_t i = 0, n = size_t(width_) * size_t(height_); i < n; ++i)
        std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    return rgb;
}
