/*
 * Draws an emulated surface of one byte colour codes with OpenGL ES 2: the codes go into one
 * texture, the 256 colours into another, and the fragment shader looks each code up. GlPresenter
 * does the uploading and drawing in whatever context is current. OffscreenGl and WindowGl each
 * open an EGL display and context and start a presenter there; the first draws into a texture that
 * can be read back, the second into a window whose buffers it swaps. Open must succeed before
 * Present is called, and GL objects must be deleted while their context is current, which sets the
 * order in the destructors.
 */
#include "platform/qt/gl_presenter.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// How much of a shader's compile log is kept for the reason given.
constexpr int kMostLogBytes = 512;
// How many of the display's window configurations are looked at for one that matches the
// window's visual; displays offer a few dozen.
constexpr EGLint kMostConfigs = 64;

// The corners are given in clip coordinates already, so nothing is transformed.
const char kVertexShader[] = R"(
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }
)";

// Each pixel's code is read at the centre of its own texel and turned back into the whole
// number it was stored as, then the colour is read at the centre of that code's texel.
// High precision where the processor has it: pixel coordinates up to 16384 do not fit
// the 11 bits of a medium float.
const char kFragmentShader[] = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D codes;
uniform sampler2D colours;
uniform vec2 size;
uniform vec2 origin;
uniform float topDown;
void main() {
    vec2 pixel = floor(gl_FragCoord.xy - origin);
    if (topDown > 0.5)
        pixel.y = size.y - 1.0 - pixel.y;
    float code = floor(texture2D(codes, (pixel + 0.5) / size).r * 255.0 + 0.5);
    gl_FragColor = vec4(texture2D(colours, vec2((code + 0.5) / 256.0, 0.5)).rgb, 1.0);
}
)";

// Answers 0 on failure, with the compile log in `why`. On success the caller owns the shader and
// deletes it.
GLuint CompileShader(GLenum kind, const char* text, std::string* why) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // Starts as an empty string, so that it can be appended even if no log is written.
        char log[kMostLogBytes] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *why = std::string("the shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A texture read at its texel centres exactly: nearest, no mipmaps, clamped (which also
// lets a side that is not a power of two be used on OpenGL ES 2).
GLuint NearestTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete and read as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Looks for the name as a whole word in a list separated by spaces, since one extension's name can
// be the start of another's. A null list, which EGL gives where it has no client extensions to
// report, holds nothing.
bool HasExtension(const char* extensions, const char* name) {
    if (extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr;
         at = std::strstr(at + length, name)) {
        // The character before is read just when the match is not at the very start of the list.
        const bool starts = at == extensions || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

// Must come straight after the call that failed: eglGetError reports on the latest EGL call and
// clears the error as it does so.
std::string EglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

} // namespace

namespace {

// Makes the context current on the surface and the presenter in it; null, with the reason
// in `why`, where it cannot. The renderer's name goes to `renderer`.
std::unique_ptr<GlPresenter> StartPresenter(EGLDisplay display, EGLSurface surface,
                                            EGLContext context, std::string* renderer,
                                            bool takeSoftware, std::string* why) {
    // The same surface serves for drawing and reading. It may be EGL_NO_SURFACE where the display
    // supports contexts without one.
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
        *why = EglError("eglMakeCurrent");
        return nullptr;
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    *renderer = name != nullptr ? name : "";
    // The name is already stored by now, so a caller that is refused can still tell what the
    // renderer was.
    if (!takeSoftware && SoftwareRenderer(*renderer)) {
        *why = "the renderer is a software one (" + *renderer + ")";
        return nullptr;
    }
    auto presenter = std::make_unique<GlPresenter>();
    // A presenter that fails to open is destroyed on return, while the context is still current,
    // so what it had made is deleted properly.
    if (!presenter->Open(why))
        return nullptr;
    return presenter;
}

} // namespace

bool SoftwareRenderer(const std::string& renderer) {
    std::string lower = renderer;
    // Taken as unsigned char because tolower is undefined for negative values, which a plain char
    // may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast"}) {
        if (lower.find(name) != std::string::npos)
            return true;
    }
    return false;
}

// The context these objects were made in must be current here. Texture names that are still 0 are
// ignored by glDeleteTextures.
GlPresenter::~GlPresenter() {
    if (program_ != 0)
        glDeleteProgram(program_);
    const GLuint textures[] = {codes_, colours_};
    glDeleteTextures(2, textures);
    if (corners_ != 0)
        glDeleteBuffers(1, &corners_);
}

bool GlPresenter::Open(std::string* why) {
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader, why);
    // The fragment shader is not tried after the vertex shader has failed, so a 0 here stands for
    // either failure and `why` keeps the first reason.
    GLuint fragment = vertex != 0 ? CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, why) : 0;
    if (fragment == 0) {
        // Deleting shader 0 does nothing, so this serves both failures.
        glDeleteShader(vertex);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    // A binding takes effect at the next link, so it must come before it. Draw relies on the
    // corners being attribute 0.
    glBindAttribLocation(program_, 0, "corner");
    glLinkProgram(program_);
    // The shaders are attached, so this just marks them: they go when the program does, whether or
    // not the link worked.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        *why = "the shaders do not link";
        return false;
    }
    codesAt_ = glGetUniformLocation(program_, "codes");
    coloursAt_ = glGetUniformLocation(program_, "colours");
    sizeAt_ = glGetUniformLocation(program_, "size");
    originAt_ = glGetUniformLocation(program_, "origin");
    topDownAt_ = glGetUniformLocation(program_, "topDown");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide_);

    // One triangle over the whole framebuffer.
    static const GLfloat kCorners[] = {-1, -1, 3, -1, -1, 3};
    // The visible square runs from -1 to 1 both ways. Its far corner (1, 1) lies just on the
    // triangle's long side, from (3, -1) to (-1, 3), so the square is covered with no seam across
    // it.
    glGenBuffers(1, &corners_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    codes_ = NearestTexture();
    colours_ = NearestTexture();
    // The comma sets the reason and then gives false, so `why` is touched just on failure.
    return glGetError() == GL_NO_ERROR || (*why = "the textures cannot be made", false);
}

// Rows are sent whole, a run of changed rows at a time: one row of codes is contiguous
// in the surface, so a run needs no gathering, and a drawing tick changes a few rows of
// each tile copy.
void GlPresenter::SendCodes(const EmulatedSurface& surface) {
    const int width = surface.Width(), height = surface.Height();
    const uint8_t* codes = surface.Codes().data();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, codes_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // rows of any width, odd ones included
    // A new size needs new storage, so the whole surface is sent and the row generations are not
    // looked at.
    if (width != width_ || height != height_) {
        // The shader reads a luminance byte as a fraction of 255. Code 200 arrives as 200/255, and
        // multiplying by 255, adding a half and rounding down gives 200 again.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, codes);
        bytesSent_ += uint64_t(width) * uint64_t(height);
        width_ = width;
        height_ = height;
    } else {
        for (int y = 0; y < height;) {
            // A row has changed if its generation is later than the one noted at the last sending:
            // after 7 was noted, rows at 7 or below are skipped and a row at 8 is sent.
            if (surface.RowGeneration(y) <= codesGeneration_) {
                ++y;
                continue;
            }
            int end = y + 1;
            // Neighbouring changed rows go in one call: rows 3 to 5 of a surface 640 wide are sent
            // as 1920 bytes starting at offset 1920.
            while (end < height && surface.RowGeneration(end) > codesGeneration_)
                ++end;
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, end - y, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                            codes + size_t(y) * size_t(width));
            bytesSent_ += uint64_t(width) * uint64_t(end - y);
            y = end;
        }
    }
    // Noted after the sending, as the loop above compares with the earlier value.
    codesGeneration_ = surface.Generation();
}

void GlPresenter::SendColours() {
    const uint64_t generation = EmulatedDisplay::ColourGeneration();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, colours_);
    // The return comes after the binding, because the draw needs this texture on unit 1 even when
    // the colours have not changed. The flag covers the first call, when there is no earlier
    // generation to compare with.
    if (haveColours_ && generation == coloursGeneration_)
        return;
    // The colours become a texture 256 wide and 1 high, so a code is also its texel's position
    // across.
    uint8_t rgba[256 * 4];
    const auto& colours = EmulatedDisplay::Colours();
    for (size_t code = 0; code < 256; ++code) {
        rgba[code * 4] = colours[code].r;
        rgba[code * 4 + 1] = colours[code].g;
        rgba[code * 4 + 2] = colours[code].b;
        rgba[code * 4 + 3] = 255;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    bytesSent_ += sizeof rgba;
    haveColours_ = true;
    coloursGeneration_ = generation;
}

bool GlPresenter::Draw(const EmulatedSurface& surface, bool topDown, int framebufferHeight) {
    // The count covers one draw, and stays 0 when neither codes nor colours have changed.
    bytesSent_ = 0;
    const int width = surface.Width(), height = surface.Height();
    // Checked before anything is sent, as a texture larger than the limit cannot be made.
    if (width > maxSide_ || height > maxSide_)
        return false;
    if (width == 0 || height == 0)
        return true;
    SendCodes(surface);
    SendColours();
    // A window larger than its surface shows black beyond it.
    const int bottom = topDown ? framebufferHeight - height : 0;
    if (bottom != 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // OpenGL counts from the bottom, so a top-down surface is lifted to touch the top edge: 480
    // rows in a framebuffer 600 high start at 120. In one 400 high they start at -80, and the last
    // 80 rows fall outside. The triangle is clipped to this rectangle.
    glViewport(0, bottom, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER); // colours go to the framebuffer exactly
    glUseProgram(program_);
    // Samplers take unit numbers, and these must match the units on which SendCodes and
    // SendColours bind their textures.
    glUniform1i(codesAt_, 0);
    glUniform1i(coloursAt_, 1);
    glUniform2f(sizeAt_, GLfloat(width), GLfloat(height));
    // The shader takes the origin off the pixel's position: with a bottom of 120, the lowest row
    // drawn has its centre at 120.5 and becomes row 0. For a top-down draw of 480 rows it is then
    // turned into row 479.
    glUniform2f(originAt_, 0.0f, GLfloat(bottom));
    glUniform1f(topDownAt_, topDown ? 1.0f : 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glEnableVertexAttribArray(0);
    // With a buffer bound, the last argument is an offset into it, not a pointer.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return glGetError() == GL_NO_ERROR;
}

std::unique_ptr<OffscreenGl> OffscreenGl::Open(std::string* why) {
    // Whatever is made is handed to this object at once, so that an early return lets the
    // destructor release it.
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl);
    // Mesa's surfaceless platform needs no display server; elsewhere the default display.
    EGLDisplay display = EGL_NO_DISPLAY;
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
    // Stored once the display is initialized, so the destructor terminates no display that never
    // started.
    gl->display_ = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The bound API decides what kind of context eglCreateContext makes, so it is set first.
    // eglChooseConfig can succeed and still find nothing, hence the test of the count.
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE ||
        eglChooseConfig(display, configAttributes, &config, 1, &configs) != EGL_TRUE ||
        configs == 0) {
        *why = "no OpenGL ES 2 configuration on the EGL display";
        return nullptr;
    }
    // Without this attribute EGL would make an OpenGL ES 1 context, which has no shaders.
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        *why = EglError("eglCreateContext");
        return nullptr;
    }
    gl->context_ = context;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        // One pixel is enough: the surface is there just to make the context current, and the
        // drawing goes to the framebuffer object.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            *why = EglError("eglCreatePbufferSurface");
            return nullptr;
        }
        gl->surface_ = surface;
    }
    // A software renderer is accepted here; Software() tells the caller when it got one.
    gl->presenter_ = StartPresenter(display, surface, context, &gl->renderer_, true, why);
    return gl->presenter_ ? std::move(gl) : nullptr;
}

OffscreenGl::~OffscreenGl() {
    if (display_ == nullptr)
        return;
    auto display = static_cast<EGLDisplay>(display_);
    if (context_ != nullptr) {
        // The presenter, the framebuffer and the texture can be deleted just while their context
        // is current.
        eglMakeCurrent(display, static_cast<EGLSurface>(surface_),
                       static_cast<EGLSurface>(surface_), static_cast<EGLContext>(context_));
        presenter_.reset();
        if (framebuffer_ != 0)
            glDeleteFramebuffers(1, &framebuffer_);
        if (target_ != 0)
            glDeleteTextures(1, &target_);
        // A context that is still current would merely be marked for destruction, so it is
        // released first.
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
    // The same size keeps the framebuffer, which is still bound from when it was made.
    if (framebuffer_ != 0 && width == width_ && height == height_)
        return true;
    if (framebuffer_ == 0)
        glGenFramebuffers(1, &framebuffer_);
    if (target_ == 0)
        target_ = NearestTexture();
    // This may replace the texture on the unit that the last draw left active. That does no harm,
    // because SendCodes and SendColours bind theirs again at each draw.
    glBindTexture(GL_TEXTURE_2D, target_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *why = "the offscreen framebuffer is not complete";
        // Forgetting the size makes the next call try again instead of taking this target as
        // ready, and makes Screen answer nothing meanwhile.
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

// Works in the context that Open left current and does not make it current again, so the caller
// must not have switched to another one on this thread.
bool OffscreenGl::Present(const EmulatedSurface& surface, std::string* why) {
    const int width = surface.Width(), height = surface.Height();
    if (width == 0 || height == 0) {
        // The empty size is kept so that Screen answers an empty picture, not the one before.
        width_ = width;
        height_ = height;
        return true;
    }
    if (!MakeTarget(width, height, why))
        return false;
    // Not top-down: the surface's row 0 goes to the bottom of the framebuffer, where glReadPixels
    // starts, so Screen gives the rows in the surface's own order.
    if (!presenter_->Draw(surface, false, height)) {
        *why = "the surface is larger than the graphics processor's textures";
        return false;
    }
    return true;
}

void OffscreenGl::Finish() const {
    // Waits until the graphics processor has carried out all that was asked so far, not merely
    // accepted it.
    glFinish();
}

std::vector<uint8_t> OffscreenGl::Screen() const {
    std::vector<uint8_t> rgba(size_t(width_) * size_t(height_) * 4);
    if (rgba.empty())
        return {};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // RGBA bytes are the one format that OpenGL ES 2 always lets this buffer be read in, so the
    // alpha is read too and dropped below: a 2 by 1 picture is read as 8 bytes and answered as 6.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb(size_t(width_) * size_t(height_) * 3);
    for (size_t i = 0, n = size_t(width_) * size_t(height_); i < n; ++i)
        std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    return rgb;
}

std::unique_ptr<WindowGl> WindowGl::Open(void* nativeDisplay, unsigned long window,
                                         unsigned long visualId, bool takeSoftware, bool* software,
                                         std::string* why) {
    // As in OffscreenGl::Open, the object owns each part from the moment it is made. `software` is
    // written once a presenter has been tried; an earlier failure leaves it as the caller set it.
    std::unique_ptr<WindowGl> gl(new WindowGl);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    // There is no falling back on the default display here, since the window belongs to the X
    // display passed in.
    if (getPlatformDisplay != nullptr && HasExtension(clientExtensions, "EGL_EXT_platform_x11"))
        display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, nativeDisplay, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        *why = "no EGL display on the X display";
        return nullptr;
    }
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
    // Stops at the first match. The sizes asked for above are minimums, so configurations for
    // other visuals are in the list as well.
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
        // A plain null tells the destructor that there is no context to release.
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
    gl->presenter_ =
        StartPresenter(display, gl->surface_, gl->context_, &gl->renderer_, takeSoftware, why);
    *software = SoftwareRenderer(gl->renderer_);
    if (!gl->presenter_)
        return nullptr;
    // Applies to the surface that is current, so it has to follow StartPresenter, which makes it
    // so.
    eglSwapInterval(display, 1); // one frame a refresh, where the driver keeps to it
    return gl;
}

WindowGl::~WindowGl() {
    if (display_ == nullptr)
        return;
    if (context_ != nullptr) {
        // Made current for the presenter's sake, as its destructor deletes GL objects. A surface
        // that was never made is passed as EGL_NO_SURFACE.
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
    // Done for each frame, as other code on this thread may have made its own context current in
    // between.
    if (eglMakeCurrent(display_, surface_, surface_, context_) != EGL_TRUE)
        return false;
    EGLint height = 0;
    // Asked anew each time because the window may have been resized, and the height decides where
    // the surface's top row goes.
    eglQuerySurface(display_, surface_, EGL_HEIGHT, &height);
    if (!presenter_->Draw(surface, true, height))
        return false;
    // The drawing went to the back buffer, and the swap is what shows it.
    return eglSwapBuffers(display_, surface_) == EGL_TRUE;
}
