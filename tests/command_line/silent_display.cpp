// silent_display COMMAND...: runs the command with DISPLAY naming a display whose socket
// takes every connection and never answers, as a hung X server does, and ends with the
// command's exit code (128 + the signal when a signal ended it). The display is the first
// from :950 whose socket name is free and that has no lock file.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: silent_display COMMAND...\n");
        return 2;
    }
    int listener = -1;
    int display = 950;
    for (; display < 1050 && listener < 0; ++display) {
        if (access(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), F_OK) == 0)
            continue;
        // The abstract socket, which X clients on Linux try first: nothing on disk.
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(fd, 16) == 0) {
            listener = fd;
            break;
        }
        if (fd >= 0)
            close(fd);
    }
    if (listener < 0) {
        std::fprintf(stderr, "silent_display: no free display from :950 to :1049\n");
        return 2;
    }
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "silent_display: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    // Take the connections, keep them open, say nothing.
    std::vector<int> taken;
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pollfd ready{listener, POLLIN, 0};
        if (poll(&ready, 1, 50) == 1) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd >= 0)
                taken.push_back(fd);
        }
    }
}
