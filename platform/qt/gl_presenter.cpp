#include "platform/qt/gl_presenter.h"

#include "platform/qt/gl_texture.h"

#include <algorithm>
#include <cctype>

namespace {

// How much of a shader's compile log is kept for the reason given.
constexpr int kMostLogBytes = 512;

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
    return Draw(surface, topDown, surface.Width(), framebufferHeight, 0, 0);
}

bool GlPresenter::Draw(const EmulatedSurface& surface, bool topDown, int framebufferWidth,
                       int framebufferHeight, int sourceX, int sourceY) {
    bytesSent_ = 0;
    const int width = surface.Width(), height = surface.Height();
    if (width > maxSide_ || height > maxSide_)
        return false;
    if (width == 0 || height == 0)
        return true;
    SendCodes(surface);
    SendColours();
    // The surface's rectangle in the framebuffer, counted from its bottom row: a window
    // larger than the part of the surface it shows is black beyond it.
    const int left = -sourceX;
    const int bottom = topDown ? framebufferHeight - height + sourceY : -sourceY;
    if (left > 0 || bottom > 0 || left + width < framebufferWidth ||
        bottom + height < framebufferHeight) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(left, bottom, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER); // colours go to the framebuffer exactly
    glUseProgram(program_);
    glUniform1i(codesAt_, 0);
    glUniform1i(coloursAt_, 1);
    glUniform2f(sizeAt_, GLfloat(width), GLfloat(height));
    glUniform2f(originAt_, GLfloat(left), GLfloat(bottom));
    glUniform1f(topDownAt_, topDown ? 1.0f : 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return glGetError() == GL_NO_ERROR;
}
