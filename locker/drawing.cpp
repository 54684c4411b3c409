#include "locker/drawing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

constexpr int kMostStartsAMinute = 5;
constexpr auto kStallAfter = std::chrono::seconds(5);
constexpr auto kFirstSignWithin = std::chrono::seconds(10);
// The descriptor that the drawing finds its socket at.
constexpr int kDrawingSocket = 3;

// The environment of the drawing: the locker's own, its link's names set anew.
std::vector<std::string> DrawingEnvironment(unsigned long cover) {
    std::vector<std::string> environment;
    const std::string socketName = std::string(LockerSocketVariable) + "=";
    const std::string coverName = std::string(LockerCoverVariable) + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind(socketName, 0) != 0 && text.rfind(coverName, 0) != 0) {
            environment.push_back(text);
        }
    }
    environment.push_back(socketName + std::to_string(kDrawingSocket));
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", cover);
    environment.push_back(coverName + id);
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

bool Drawing::Start(const std::vector<std::string>& command, unsigned long cover,
                    std::string* why) {
    Stop();
    const Clock::time_point now = Clock::now();
    while (!starts_.empty() && now - starts_.front() >= std::chrono::minutes(1)) {
        starts_.pop_front();
    }
    if (int(starts_.size()) >= kMostStartsAMinute) {
        *why = "the drawing was started 5 times within a minute";
        return false;
    }
    starts_.push_back(now);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        *why = std::string("no socket for the drawing: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = DrawingEnvironment(cover);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copy open across exec; the locker's own descriptors close.
    posix_spawn_file_actions_adddup2(&actions, pair[1], kDrawingSocket);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // What the locker catches or ignores is the drawing's as by default.
    for (const int number :
         {SIGCHLD, SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU}) {
        sigaddset(&defaults, number);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (error != 0) {
        ::close(pair[0]);
        *why = "cannot start " + command[0] + ": " + std::strerror(error);
        return false;
    }
    pid_ = pid;
    socket_ = pair[0];
    // A drawing that stops reading (stopped, hung) never holds the locker up.
    ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
    signed_ = false;
    startedAt_ = lastSign_ = Clock::now();
    return true;
}

void Drawing::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

bool Drawing::Ended() {
    if (pid_ <= 0) {
        return true;
    }
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_ || (got < 0 && errno == ECHILD)) {
        pid_ = -1;
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
        return true;
    }
    return false;
}

int Drawing::Receive(LockerMessage* message) {
    if (socket_ < 0) {
        return 0;
    }
    const int got = ReceiveLockerMessage(socket_, message);
    if (got == 1) {
        signed_ = true;
        lastSign_ = Clock::now();
    }
    return got;
}

bool Drawing::Send(const LockerMessage& message) {
    return socket_ >= 0 && SendLockerMessage(socket_, message);
}

bool Drawing::Stalled() const {
    return pid_ > 0 && MsUntilStalled() == 0;
}

int Drawing::MsUntilStalled() const {
    const auto limit = signed_ ? kStallAfter : kFirstSignWithin;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(lastSign_ + limit - Clock::now())
            .count();
    return left > 0 ? int(left) : 0;
}
