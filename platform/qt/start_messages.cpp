/*
 * Collects Qt's messages in a list during the start and replays them through the earlier handler
 * afterwards, while a watch thread limits how long the start may take. A fatal message and an
 * expired watch take the same exit, with a line built from the environment. A mutex guards the
 * list; the name and exit code have none, so they are set before the watch starts.
 */
#include "platform/qt/start_messages.h"

#include "platform/app.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int exitCodeWithoutDesktop = 1;
std::string programName; // argv[0]'s name, else the program's own

struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> heldMessages;
QtMessageHandler previousHandler = nullptr;

std::string NoDesktopLine() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        // An empty variable counts as unset: DISPLAY=:0 beside an empty WAYLAND_DISPLAY gives
        // "DISPLAY=:0".
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            named += std::string(named.empty() ? "" : ", ") + variable + "=" + value;
    }
    if (named.empty())
        return programName + ": no display to open a window on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set)";
    return programName + ": cannot open a window: the display does not answer (" + named + ")";
}

void EndWithoutDesktop() {
    std::fprintf(stderr, "%s\n", NoDesktopLine().c_str());
    std::fflush(nullptr);
    // Skips destructors and exit handlers, since the main thread may still be stuck in the start;
    // stdio is therefore flushed by hand above.
    std::_Exit(exitCodeWithoutDesktop);
}

// A display that takes the connection but never answers would hold the start for ever;
// no display answers its first requests this slowly.
constexpr auto kLongestStart = std::chrono::seconds(10);

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg)
        EndWithoutDesktop();
    // The context's pointers need not outlive this call, so their text is copied, with null kept
    // as an empty string.
    auto text_of = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    std::lock_guard<std::mutex> lock(heldMutex);
    heldMessages.push_back({type, text_of(context.file), text_of(context.function),
                            text_of(context.category), context.line, text});
}

} // namespace

void SetStartingProgramName(const std::string& name) {
    programName = name;
}

void SetExitCodeWithoutDesktop(int exitCode) {
    exitCodeWithoutDesktop = exitCode;
}

StartWatch::StartWatch()
    : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          // The predicate also covers a start that ends before this thread begins to wait.
          if (!ended_.wait_for(lock, kLongestStart, [this] { return done_; }))
              EndWithoutDesktop();
      }) {}

StartWatch::~StartWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    ended_.notify_all();
    thread_.join();
}

void HoldStartMessages() {
    previousHandler = qInstallMessageHandler(HoldStartMessage);
}

void ReleaseStartMessages() {
    // Restored first, or the replayed messages would be held again.
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> held;
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        // Swapped out so that the handler runs without the lock.
        held.swap(heldMessages);
    }
    for (const HeldMessage& m : held) {
        const QMessageLogger logger(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                    m.function.empty() ? nullptr : m.function.c_str(),
                                    m.category.empty() ? nullptr : m.category.c_str());
        const QByteArray text = m.text.toLocal8Bit();
        switch (m.type) {
        case QtDebugMsg:
            logger.debug("%s", text.constData());
            break;
        case QtInfoMsg:
            logger.info("%s", text.constData());
            break;
        case QtWarningMsg:
            logger.warning("%s", text.constData());
            break;
        // Only critical messages get here, as a fatal one is never held.
        default:
            logger.critical("%s", text.constData());
            break;
        }
    }
}
