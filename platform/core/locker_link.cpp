/*
 * Carries fixed-size messages between the drawing process and its locker over a packet socket
 * whose number comes from the environment. Link() reads the environment on first use and holds the
 * one shared state: socket, cover and sink. ReadFromLocker drains waiting messages into the sink,
 * while AskLocker sends a typed password and waits for the answer, still feeding other messages to
 * the sink. Received messages are wiped once handled, since they may hold typed text.
 */
#include "platform/locker_link.h"

#include "platform/secret.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

namespace {

// How long the drawing waits for a password's answer: PAM may take its time.
constexpr int kAnswerWaitMs = 60000;

// A socket of -1 means that there is no link; cover then stays 0.
struct DrawingLink {
    bool read = false;
    int socket = -1;
    unsigned long cover = 0;
    std::function<void(const LockerMessage&)> sink;
};

DrawingLink& Link() {
    static DrawingLink link;
    if (!link.read) {
        // Set before the checks, so a failed attempt is not repeated and later changes to the
        // environment have no effect.
        link.read = true;
        const char* socket = std::getenv(LockerSocketVariable);
        const char* cover = std::getenv(LockerCoverVariable);
        char* end = nullptr;
        if (socket != nullptr && cover != nullptr) {
            // strtol reports overflow only through errno, which it never clears itself.
            errno = 0;
            const long fd = std::strtol(socket, &end, 10);
            int type = 0;
            socklen_t size = sizeof type;
            // Only a socket of sequenced packets is a locker's link.
            if (errno == 0 && *socket != '\0' && *end == '\0' && fd >= 0 && fd < 65536 &&
                getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &size) == 0 &&
                type == SOCK_SEQPACKET) {
                link.socket = int(fd);
                // The link is this process's alone: no program that the drawing starts
                // may read the keys that the locker passes down, nor ask for passwords.
                ::fcntl(link.socket, F_SETFD, ::fcntl(link.socket, F_GETFD) | FD_CLOEXEC);
                // Base 0 takes decimal or prefixed hexadecimal: "0x1f" gives 31.
                link.cover = std::strtoul(cover, nullptr, 0);
            }
        }
    }
    return link;
}

} // namespace

void WipeLockerText(LockerMessage* message) {
    WipeSecret(message->text, sizeof message->text);
    message->length = 0;
}

void WipeLockerMessage(LockerMessage* message) {
    WipeSecret(message, sizeof *message);
}

bool SendLockerMessage(int socket, const LockerMessage& message) {
    ssize_t sent;
    do {
        // MSG_NOSIGNAL makes a closed peer an ordinary error instead of a SIGPIPE that would end
        // the process.
        sent = ::send(socket, &message, sizeof message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == ssize_t(sizeof message);
}

// Never blocks. Gives 1 for a message, 0 when the link has ended or failed, and -1 when nothing is
// waiting or a malformed packet was dropped.
int ReceiveLockerMessage(int socket, LockerMessage* message) {
    ssize_t got;
    do {
        // With MSG_TRUNC the packet's whole size comes back: a longer one is no message,
        // however its first bytes read.
        got = ::recv(socket, message, sizeof *message, MSG_DONTWAIT | MSG_TRUNC);
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
        return 0;
    }
    if (got < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : 0;
    }
    // The length comes from the peer and is used as an index below, so it is bounded first.
    if (got != ssize_t(sizeof *message) || message->length > LockerTextLength) {
        WipeLockerMessage(message);
        return -1;
    }
    message->text[message->length] = '\0';
    return 1;
}

bool DrawingForLocker() {
    return Link().socket >= 0;
}

int LockerSocket() {
    return Link().socket;
}

unsigned long LockerCover() {
    return Link().cover;
}

void SetLockerInputSink(std::function<void(const LockerMessage&)> sink) {
    Link().sink = std::move(sink);
}

// False means no link or one that has ended; true means that reading stopped with the link still
// usable.
bool ReadFromLocker() {
    DrawingLink& link = Link();
    if (link.socket < 0) {
        return false;
    }
    for (;;) {
        LockerMessage message;
        const int got = ReceiveLockerMessage(link.socket, &message);
        if (got == 0) {
            return false;
        }
        if (got < 0) {
            return true;
        }
        // An answer that nobody waits for is dropped.
        if (message.kind != LockerKind::Answer && link.sink) {
            // The message is wiped right after this call, so a sink must copy whatever it needs
            // later.
            link.sink(message);
        }
        WipeLockerMessage(&message);
    }
}

bool TellLocker(LockerKind kind) {
    DrawingLink& link = Link();
    LockerMessage message;
    message.kind = kind;
    return link.socket >= 0 && SendLockerMessage(link.socket, message);
}

// Blocks until an answer, a failure or the time limit; every failure returns the
// default-constructed answer.
LockerAnswer AskLocker(const char* typed) {
    DrawingLink& link = Link();
    LockerAnswer answer;
    if (link.socket < 0) {
        return answer;
    }
    LockerMessage message;
    message.kind = LockerKind::Check;
    // Text beyond LockerTextLength bytes is cut off.
    const size_t length = std::min(std::strlen(typed), size_t(LockerTextLength));
    std::memcpy(message.text, typed, length);
    message.length = uint16_t(length);
    const bool sent = SendLockerMessage(link.socket, message);
    // Wiped before the result is looked at, so the password's copy is cleared on failure too.
    WipeLockerText(&message);
    if (!sent) {
        return answer;
    }
    // A fixed deadline on the steady clock: other messages and interrupted waits do not extend it,
    // nor do changes of the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return answer;
        }
        pollfd watched{link.socket, POLLIN, 0};
        // An interrupted poll falls through to the receive, which finds nothing or a message, and
        // the loop then recomputes the time left.
        if (::poll(&watched, 1, int(left)) < 0 && errno != EINTR) {
            return answer;
        }
        LockerMessage got;
        // Takes everything that is waiting; -1 leads back to poll.
        for (int status; (status = ReceiveLockerMessage(link.socket, &got)) != -1;) {
            if (status == 0) {
                return answer;
            }
            if (got.kind == LockerKind::Answer) {
                answer.right = got.right == 1;
                answer.delayMs = got.delayMs;
                WipeLockerMessage(&got);
                return answer;
            }
            // Input arriving during the wait is passed on here, as this loop has already taken it
            // off the socket.
            if (link.sink) {
                link.sink(got);
            }
            WipeLockerMessage(&got);
        }
    }
}
