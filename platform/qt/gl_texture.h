// A texture of the graphics processor's presenter. Internal to the presenter's files: it
// brings OpenGL ES's header.
#pragma once

#include <GLES2/gl2.h>

// A texture read at its texel centres exactly: nearest, no mipmaps, clamped (which also
// lets a side that is not a power of two be used on OpenGL ES 2).
GLuint NearestTexture();
