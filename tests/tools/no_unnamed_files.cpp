// Preloaded into quenva-render under test: a file system that offers no unnamed files.
// An open with O_TMPFILE fails as it does there (EOPNOTSUPP); every other open is made
// as ever.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

namespace {

using Open = int (*)(const char*, int, ...);
using OpenAt = int (*)(int, const char*, int, ...);

// O_TMPFILE contains the O_DIRECTORY bit, so all its bits must be present. Testing for any of them
// would also refuse a plain open of a folder.
bool Unnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

// Callers pass a mode only with O_CREAT or O_TMPFILE, and reading an argument that was not passed
// is undefined. Otherwise the result is 0, which the real call ignores.
mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || Unnamed(flags) ? mode_t(va_arg(arguments, int)) : 0;
}

int Refused() {
    errno = EOPNOTSUPP;
    return -1;
}

} // namespace

// Defines a replacement under the C library's own name. RTLD_NEXT finds the definition after this
// library's; an ordinary lookup could return the wrapper itself and recurse without end. The
// static keeps the address after the first call.
#define PLIMORA_OPEN(name)                                                                         \
    extern "C" int name(const char* path, int flags, ...) {                                        \
        static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, #name));                  \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = ModeOf(flags, arguments);                                              \
        va_end(arguments);                                                                         \
        return Unnamed(flags) ? Refused() : real(path, flags, mode);                               \
    }
// The same for calls relative to a folder descriptor, which is passed on unchanged.
#define PLIMORA_OPENAT(name)                                                                       \
    extern "C" int name(int folder, const char* path, int flags, ...) {                            \
        static const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, #name));                \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = ModeOf(flags, arguments);                                              \
        va_end(arguments);                                                                         \
        return Unnamed(flags) ? Refused() : real(folder, path, flags, mode);                       \
    }

// The 64-bit names are separate symbols, and which one a program calls depends on how it was
// built, so each needs its own wrapper.
PLIMORA_OPEN(open)
PLIMORA_OPEN(open64)
PLIMORA_OPENAT(openat)
PLIMORA_OPENAT(openat64)
