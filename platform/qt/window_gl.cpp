/*
 * Draws the emulated surface on an existing X window through EGL and OpenGL ES 2. Open works up
 * from the display to a configuration, a context, a window surface and a presenter, and hands each
 * that needs undoing to the new object as soon as it exists. An early return therefore destroys
 * the half-built object, and the destructor undoes just what was reached. Present then binds the
 * context, draws and swaps for each frame.
 */
#include "platform/qt/egl_context.h"

namespace {

// How many of the display's window configurations are looked at for one that matches the
// window's visual; displays offer a few dozen.
constexpr EGLint kMostConfigs = 64;

} // namespace

std::unique_ptr<WindowGl> WindowGl::Open(void* nativeDisplay, unsigned long window,
                                         unsigned long visualId, bool takeSoftware, bool* software,
                                         std::string* why) {
    std::unique_ptr<WindowGl> gl(new WindowGl);
    // A non-null address doesn't prove support, since EGL may return one for a function it lacks;
    // the client extension string is checked as well.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay != nullptr && HasExtension(clientExtensions, "EGL_EXT_platform_x11"))
        display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, nativeDisplay, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        *why = "no EGL display on the X display";
        return nullptr;
    }
    // Kept only once initialised: until then display_ stays null and the destructor leaves EGL
    // alone.
    gl->display_ = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    // EGL writes at most kMostConfigs entries and sets `count` to the number written, so the
    // search below stays inside the array.
    EGLConfig configs[kMostConfigs];
    EGLint count = 0;
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE ||
        eglChooseConfig(display, configAttributes, configs, kMostConfigs, &count) != EGL_TRUE ||
        count == 0) {
        *why = "no OpenGL ES 2 configuration for windows";
        return nullptr;
    }
    // The configuration of the window's own visual: a window surface must match it.
    EGLConfig config = nullptr;
    for (EGLint i = 0; i < count && config == nullptr; ++i) {
        EGLint visual = 0;
        if (eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &visual) == EGL_TRUE &&
            (unsigned long)(visual) == visualId)
            config = configs[i];
    }
    if (config == nullptr) {
        *why = "no OpenGL ES 2 configuration for the window's visual";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    gl->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (gl->context_ == EGL_NO_CONTEXT) {
        gl->context_ = nullptr;
        *why = EglError("eglCreateContext");
        return nullptr;
    }
    gl->surface_ =
        eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window), nullptr);
    if (gl->surface_ == EGL_NO_SURFACE) {
        gl->surface_ = nullptr;
        *why = EglError("eglCreateWindowSurface");
        return nullptr;
    }
    // `software` is set even when no presenter comes back, so the caller can tell a refused
    // software renderer from another failure. Earlier returns leave it untouched.
    gl->presenter_ =
        StartPresenter(display, gl->surface_, gl->context_, &gl->renderer_, takeSoftware, why);
    *software = SoftwareRenderer(gl->renderer_);
    if (!gl->presenter_)
        return nullptr;
    eglSwapInterval(display, 1); // one frame a refresh, where the driver keeps to it
    return gl;
}

WindowGl::~WindowGl() {
    if (display_ == nullptr)
        return;
    if (context_ != nullptr) {
        // The context is made current so that the presenter can release its GL objects in it, then
        // unbound, because EGL puts off destroying a context that is still current.
        eglMakeCurrent(display_, surface_ != nullptr ? surface_ : EGL_NO_SURFACE,
                       surface_ != nullptr ? surface_ : EGL_NO_SURFACE, context_);
        presenter_.reset();
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    if (surface_ != nullptr)
        eglDestroySurface(display_, surface_);
    eglTerminate(display_);
}

bool WindowGl::Present(const EmulatedSurface& surface) {
    if (eglMakeCurrent(display_, surface_, surface_, context_) != EGL_TRUE)
        return false;
    // Read for each frame, as the window may have changed size since the last.
    EGLint height = 0;
    eglQuerySurface(display_, surface_, EGL_HEIGHT, &height);
    // A failed draw returns before the swap, so the unfinished frame isn't posted to the window.
    if (!presenter_->Draw(surface, true, height))
        return false;
    return eglSwapBuffers(display_, surface_) == EGL_TRUE;
}
