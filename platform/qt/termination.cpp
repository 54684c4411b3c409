// SIGTERM and SIGINT as an event of the message loop: the handler only writes the
// signal's number into a pipe (all that a signal handler may safely do), and the loop,
// watching the pipe, destroys the window, so that its procedure tears down as on any
// other ending and the loop ends with the quit message.

#include "platform/host_window.h"

#include "platform/qt/qt_platform.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
HWND destroyedOnTermination = nullptr;
QPointer<QSocketNotifier> signalWatch;

constexpr int TerminationSignals[] = {SIGTERM, SIGINT};

void WriteSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    const ssize_t written = write(signalPipe[1], &byte, 1);
    (void)written; // a full pipe already holds a signal that the loop will see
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
