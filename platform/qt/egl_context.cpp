/*
 * Starts a presenter in an EGL context, with the extension test and error text that go with such
 * work. StartPresenter goes step by step and stops at the first failure, returning null.
 */
#include "platform/qt/egl_context.h"

#include <cstdio>
#include <cstring>

bool HasExtension(const char* extensions, const char* name) {
    if (extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    // A match must be a whole word: for EGL_KHR_image, the entry EGL_KHR_image_base is passed over
    // and the search goes on.
    for (const char* at = std::strstr(extensions, name); at != nullptr;
         at = std::strstr(at + length, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

std::string EglError(const char* what) {
    char code[16];
    // eglGetError clears the error it reports, so EglError belongs straight after the failed call.
    std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

std::unique_ptr<GlPresenter> StartPresenter(EGLDisplay display, EGLSurface surface,
                                            EGLContext context, std::string* renderer,
                                            bool takeSoftware, std::string* why) {
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
        *why = EglError("eglMakeCurrent");
        return nullptr;
    }
    // glGetString needs a current context, so this follows eglMakeCurrent.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    *renderer = name != nullptr ? name : "";
    if (!takeSoftware && SoftwareRenderer(*renderer)) {
        *why = "the renderer is a software one (" + *renderer + ")";
        return nullptr;
    }
    auto presenter = std::make_unique<GlPresenter>();
    if (!presenter->Open(why))
        return nullptr;
    return presenter;
}
