// A start of the saver that returns once the screen is locked: the saver runs in a child
// process, and the process that was started waits, before any display is reached, for one
// byte on a pipe that the child writes when its lock holds. An idle daemon that waits for
// its command (swayidle -w before-sleep) then goes on, with the screen locked. The byte
// goes on a socket rather than a pipe: a waiting process killed early leaves the saver
// an error to ignore, not the broken pipe's signal that would end it with the screen
// left locked by nobody, or unlocked where its own surfaces are the lock.

#include "platform/screen_lock.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int lockedPipe = -1; // the child's end, until the lock holds

} // namespace

void DetachUntilLocked() {
    int ends[2];
    if (lockedPipe >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (child == 0) {
        close(ends[0]);
        lockedPipe = ends[1];
        // Apart from the caller's session: its terminal's hang-up is not the saver's end.
        setsid();
        return;
    }
    close(ends[1]);
    char byte = 0;
    ssize_t got;
    do {
        got = read(ends[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1) {
        _exit(byte == 1 ? 0 : 1); // locked, or not to be: the saver goes on alone
    }
    // The saver ended before it locked (a second start while one runs ends at once): its
    // exit code is this start's.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

int LockedReportForNewProgram() {
    if (lockedPipe < 0 || fcntl(lockedPipe, F_SETFD, 0) != 0) {
        return -1;
    }
    return lockedPipe;
}

namespace {

void Report(char byte) {
    if (lockedPipe < 0) {
        return;
    }
    ssize_t written;
    do {
        written = send(lockedPipe, &byte, 1, MSG_NOSIGNAL);
    } while (written < 0 && errno == EINTR);
    close(lockedPipe);
    lockedPipe = -1;
}

} // namespace

void ReportScreenLocked() {
    Report(1);
}

void ReportScreenNotLocked() {
    Report(0);
}
