/*
 * Keeps the temporary names where a signal handler can reach them, and unlinks them before the
 * signal ends the process.
 */
#include "tools/interrupt_cleanup.h"

#include <csignal>
#include <unistd.h>

namespace {

// Set before the handlers are installed and never changed after, so that the handler
// reads complete names.
constexpr int kMostTemporaries = 3;
const char* InterruptedTemporaries[kMostTemporaries] = {};

void RemoveTemporariesAndEnd(int signalNumber) {
    for (const char* name : InterruptedTemporaries) {
        if (name != nullptr)
            unlink(name);
    }
    // With the default action back, the raised signal ends the process instead of entering this
    // handler again.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

void RemoveTemporariesOnInterrupt(const std::vector<std::string>& temporaries) {
    // Static, so that the pointers the handler reads outlive this call.
    static std::string names[kMostTemporaries];
    int count = 0;
    for (const std::string& temporary : temporaries) {
        if (!temporary.empty() && count < kMostTemporaries) {
            names[count] = temporary;
            InterruptedTemporaries[count] = names[count].c_str();
            ++count;
        }
    }
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        // The earlier setting is learnt only from this call's answer, so an ignored signal is put
        // back afterwards.
        if (std::signal(signalNumber, RemoveTemporariesAndEnd) == SIG_IGN)
            std::signal(signalNumber, SIG_IGN);
    }
}
