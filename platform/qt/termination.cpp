// SIGTERM and SIGINT as an event of the message loop: the handler only writes the
// signal's number into a pipe (all that a signal handler may safely do), and the loop,
// watching the pipe, destroys the window, so that its procedure tears down as on any
// other ending and the loop ends with the quit message.
// The handler also starts a deadline: a display server that no longer answers (stopped,
// or hung) would hold the ending in its last round trip, or the loop itself in a write to
// a full connection, for as long as the server stays silent. A process that has not ended
// when the deadline comes ends there, with the 0 of an ending by the signal.

#include "platform/host_window.h"

#include "platform/qt/qt_platform.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
HWND destroyedOnTermination = nullptr;
QPointer<QSocketNotifier> signalWatch;

constexpr int TerminationSignals[] = {SIGTERM, SIGINT};

// How long the ending after a termination signal may take: well within a second, as a
// daemon that ends its module and starts the next one waits for it, and far beyond the
// tens of milliseconds of an ending whose display answers.
constexpr long kEndingDeadlineNs = 600'000'000;
// The signal of the deadline's timer, made before any termination signal is taken.
constexpr int kDeadlineSignal = SIGALRM;
timer_t endingDeadline{};
bool haveDeadline = false;

void EndAtDeadline(int) {
    static const char line[] = "the display did not answer: the program ends without it\n";
    const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    _exit(0);
}

// Makes the deadline's timer, not yet running. Without it the ending has no deadline.
void PrepareDeadline() {
    if (haveDeadline) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = EndAtDeadline;
    sigemptyset(&action.sa_mask);
    if (sigaction(kDeadlineSignal, &action, nullptr) != 0) {
        return;
    }
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = kDeadlineSignal;
    haveDeadline = timer_create(CLOCK_MONOTONIC, &event, &endingDeadline) == 0;
}

void WriteSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    const ssize_t written = write(signalPipe[1], &byte, 1);
    (void)written; // a full pipe already holds a signal that the loop will see
    // The first signal starts the deadline (timer_settime may be called here); later ones
    // leave it running.
    itimerspec running{};
    if (haveDeadline && timer_gettime(endingDeadline, &running) == 0 &&
        running.it_value.tv_sec == 0 && running.it_value.tv_nsec == 0) {
        itimerspec deadline{};
        deadline.it_value.tv_nsec = kEndingDeadlineNs;
        timer_settime(endingDeadline, 0, &deadline, nullptr);
    }
    errno = saved;
}

void TakeSignals() {
    unsigned char bytes[64];
    int last = 0;
    for (ssize_t n; (n = read(signalPipe[0], bytes, sizeof bytes)) > 0;) {
        last = bytes[n - 1];
    }
    if (last == 0) {
        return;
    }
    if (IsWindow(destroyedOnTermination)) {
        DestroyWindow(destroyedOnTermination);
        return;
    }
    // Nothing left to destroy: the signal ends the process as it would have by itself.
    std::signal(last, SIG_DFL);
    std::raise(last);
}

// Blocks or unblocks the termination signals for the calling thread.
void MaskTerminationSignals(int how) {
    sigset_t set;
    sigemptyset(&set);
    for (int number : TerminationSignals) {
        sigaddset(&set, number);
    }
    pthread_sigmask(how, &set, nullptr);
}

} // namespace

void HoldTerminationSignals() {
    MaskTerminationSignals(SIG_BLOCK);
}

BOOL DestroyWindowOnTermination(HWND window) {
    EnsureApplication();
    if (!IsWindow(window)) {
        return 0;
    }
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return 0;
    }
    if (signalWatch.isNull()) {
        signalWatch =
            new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(signalWatch.data(), &QSocketNotifier::activated, &TakeSignals);
    }
    destroyedOnTermination = window;
    PrepareDeadline();
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : TerminationSignals) {
        if (sigaction(number, &action, nullptr) != 0) {
            return 0;
        }
    }
    MaskTerminationSignals(SIG_UNBLOCK);
    return 1;
}
