#include "platform/instance.h"

#include "platform/core/user_folders.h"
#include "platform/instance_testing.h"
#include "platform/resource_tables.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Says in one line on standard error why the lock is not taken, and what the saver does.
void SayWhyNoLock(const std::string& why, bool runs) {
    std::fprintf(stderr, "%s: the single-saver lock cannot be taken: %s; %s\n",
                 ProgramResources().facts.programName, why.c_str(),
                 runs ? "the saver runs without it" : "the saver does not start without it");
}

} // namespace

HINSTANCE ProgramInstance() {
    // One program, one set of resources: any handle that is not null names them.
    static char instance;
    return reinterpret_cast<HINSTANCE>(&instance);
}

std::string SaverLockFile() {
    const std::string folder = LockFolder();
    const char* name = ProgramResources().facts.lockName;
    if (folder.empty() || name[0] == '\0')
        return "";
    const std::string display = DisplayName();
    return folder + "/" + name + (display.empty() ? "" : "-" + FileNamePart(display)) + ".lock";
}

BOOL ClaimSaverInstance() {
    if (lockFd >= 0)
        return 1;
    const std::string path = SaverLockFile();
    if (path.empty()) {
        SayWhyNoLock("there is no folder for it (neither XDG_RUNTIME_DIR nor a home folder)", true);
        return 1;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    if (FolderFromEnvironment("XDG_RUNTIME_DIR").empty()) {
        // The profile's folder, and the configuration folder above it, may not exist yet.
        ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    // Not inherited by programs that the saver might start, and never through a link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(fd);
        // Another saver holds it: that saver is the one copy, and this one gives up
        // without a word.
        if (error == EWOULDBLOCK)
            return 0;
    }
    if (error == 0) {
        lockFd = fd;
        return 1;
    }
    // Where the folder itself cannot be had (missing, and not to be made), no saver can
    // hold the lock there, and this one runs as the only copy it can tell of. A folder
    // that is there but holds no lock (not writable, the lock's name taken by a folder or
    // a link) would let every saver run beside the others: none starts.
    struct stat about {};
    if (::stat(folder.c_str(), &about) != 0 || !S_ISDIR(about.st_mode)) {
        SayWhyNoLock("no folder " + folder + " (" + std::strerror(error) + ")", true);
        return 1;
    }
    SayWhyNoLock(path + " (" + std::strerror(error) + ")", false);
    return 0;
}

void ReleaseSaverInstance() {
    if (lockFd < 0)
        return;
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    lockFd = -1;
}
