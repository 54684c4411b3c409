// What the graphics processor's two contexts (offscreen, on a window) share: EGL's
// extensions and errors, and the presenter started in a context. Internal to the
// presenter's files: it brings EGL's and OpenGL ES's headers.
#pragma once

#include "platform/qt/gl_presenter.h"
#include "platform/qt/gl_texture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <memory>
#include <string>

// Whether the space-separated list of extensions names `name`.
bool HasExtension(const char* extensions, const char* name);
// The reason given when an EGL call failed: its name and EGL's error.
std::string EglError(const char* what);
// Makes the context current on the surface and the presenter in it; null, with the reason
// in `why`, where it cannot. The renderer's name goes to `renderer`.
std::unique_ptr<GlPresenter> StartPresenter(EGLDisplay display, EGLSurface surface,
                                            EGLContext context, std::string* renderer,
                                            bool takeSoftware, std::string* why);
