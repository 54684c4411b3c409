#include "platform/instance.h"

#include "platform/core/user_folders.h"
#include "platform/instance_testing.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int lockFd = -1;

// Beyond this many bytes the display's part of the lock file's name is cut and a hash of
// the whole name added, so that the name stays well inside a file name's 255 bytes.
constexpr size_t MaxDisplayPart = 160;

// The folder of the lock file: the runtime folder, else the profile's folder; empty when
// there is neither.
std::string LockFolder() {
    std::string runtime = FolderFromEnvironment("XDG_RUNTIME_DIR");
    if (!runtime.empty())
        return runtime;
    return ProgramConfigFolder();
}

// The display that the saver covers, as its windowing connection names it: the X
// display (without its screen number: every screen of one server shares its keyboard
// and pointer), else the Wayland display; empty with neither. Under a Wayland session
// with X clients both are set and name the same seat, so the X name alone is used.
std::string DisplayName() {
    const char* x = std::getenv("DISPLAY");
    if (x != nullptr && x[0] != '\0') {
        std::string name = x;
        const size_t colon = name.rfind(':');
        const size_t dot = name.rfind('.');
        if (colon != std::string::npos && dot != std::string::npos && dot > colon)
            name.erase(dot);
        return name;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr ? wayland : "";
}

// The display's name as part of a file name: letters, digits, "-" and "_" as they are,
// every other byte as "%" and two hex digits, so that two names never meet in one file.
std::string FileNamePart(const std::string& display) {
    std::string part;
    for (const unsigned char c : display) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            part += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            part += hex;
        }
    }
    if (part.size() > MaxDisplayPart) {
        uint64_t hash = 14695981039346656037ull; // FNV-1a over the whole name
        for (const unsigned char c : display)
            hash = (hash ^ c) * 1099511628211ull;
        char tail[20];
        std::snprintf(tail, sizeof tail, "-%016llx", static_cast<unsigned long long>(hash));
        part = part.substr(0, MaxDisplayPart) + tail;
    }
    return part;
}

} // namespace

HINSTANCE ProgramInstance() {
    // One program, one set of resources: any handle that is not null names them.
    static char instance;
    return reinterpret_cast<HINSTANCE>(&instance);
}

std::string SaverLockFile() {
    const std::string folder = LockFolder();
    if (folder.empty())
        return "";
    const std::string display = DisplayName();
    return folder + "/quenva-saver" + (display.empty() ? "" : "-" + FileNamePart(display)) +
           ".lock";
}

BOOL ClaimSaverInstance() {
    if (lockFd >= 0)
        return 1;
    const std::string path = SaverLockFile();
    if (path.empty())
        return 1;
    if (FolderFromEnvironment("XDG_RUNTIME_DIR").empty()) {
        // The profile's folder, and the configuration folder above it, may not exist yet.
        const std::string folder = LockFolder();
        ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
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
