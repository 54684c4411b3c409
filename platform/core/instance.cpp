#include "platform/instance.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int lockFd = -1;

// The folder of the lock file: the runtime folder, else the profile's folder.
std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return runtime;
    std::string config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        config = std::string(home != nullptr ? home : "") + "/.config";
        ::mkdir(config.c_str(), 0700);
    }
    const std::string folder = config + "/plimora";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

} // namespace

HINSTANCE ProgramInstance() {
    // One program, one set of resources: any handle that is not null names them.
    static char instance;
    return reinterpret_cast<HINSTANCE>(&instance);
}

BOOL ClaimSaverInstance() {
    if (lockFd >= 0)
        return 1;
    const std::string path = LockFolder() + "/quenva-saver.lock";
    // Not inherited by programs that the saver might start, and never through a link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return 1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? 0 : 1;
    }
    lockFd = fd;
    return 1;
}

void ReleaseSaverInstance() {
    if (lockFd < 0)
        return;
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    lockFd = -1;
}
