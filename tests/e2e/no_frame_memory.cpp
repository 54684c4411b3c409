// Preloaded into a module under test: a machine without the memory for a frame above a
// size. Shared-memory segments and images of more than that many bytes cannot be made,
// as when memory runs out; smaller ones are made as ever.
//   NO_FRAME_MEMORY_ABOVE=BYTES   the largest frame that can be made
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/shm.h>

namespace {

bool TooLarge(unsigned long long bytes) {
    const char* limit = std::getenv("NO_FRAME_MEMORY_ABOVE");
    return limit != nullptr && bytes > std::strtoull(limit, nullptr, 10);
}

} // namespace

extern "C" int shmget(key_t key, size_t size, int flags) {
    using Get = int (*)(key_t, size_t, int);
    static const auto real = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "shmget"));
    if (TooLarge(size)) {
        errno = ENOMEM;
        return -1;
    }
    return real(key, size, flags);
}

extern "C" XImage* XCreateImage(Display* display, Visual* visual, unsigned int depth, int format,
                                int offset, char* data, unsigned int width, unsigned int height,
                                int pad, int bytesPerLine) {
    using Create = XImage* (*)(Display*, Visual*, unsigned int, int, int, char*, unsigned int,
                               unsigned int, int, int);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "XCreateImage"));
    // Four bytes a pixel, the only frames that are made.
    if (TooLarge(4ULL * width * height)) {
        return nullptr;
    }
    return real(display, visual, depth, format, offset, data, width, height, pad, bytesPerLine);
}
