// The application object, the retirement of widgets whose windows are gone, and the
// application's activation turned into WM_ACTIVATEAPP.

#include "platform/app.h"

#include "platform/core/window_record.h"
#include "platform/messages.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/text_rasterizer.h"
#include "platform/resource_tables.h"
#include "platform/window.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts the Qt events being delivered, so that a widget is deleted only when none of
// its handlers can still be running. The end of one delivery is not such a moment: Qt
// delivers several events for one native event (activation sends focus-out, deactivate
// and activate in turn) and goes on using the widgets between them, so widgets retired
// during a delivery wait for the driver's wait to return (DeleteRetiredWidgets).
class PlatformApplication : public QApplication {
  public:
    PlatformApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        ++depth_;
        bool result = QApplication::notify(receiver, event);
        --depth_;
        return result;
    }

    void Retire(QWidget* widget) {
        retired_.emplace_back(widget);
        if (depth_ == 0) {
            DeleteRetired();
        }
    }

    void DeleteRetired() {
        std::vector<QPointer<QWidget>> retired;
        retired.swap(retired_);
        for (auto& widget : retired) {
            delete widget.data();
        }
    }

  private:
    int depth_ = 0;
    std::vector<QPointer<QWidget>> retired_;
};

// Not destroyed by static destruction, which runs after Qt's own has begun: the entry
// routine stops it, or the process ends with it.
PlatformApplication* application = nullptr;
int defaultArgc = 1;
std::string defaultName; // the program's own name, as its facts give it
char* defaultArgv[] = {nullptr, nullptr};

// Where the windowing system finds no desktop to start on (no display, or one that does not
// answer), it writes lines of its own and aborts with a core. While the application starts,
// its messages are held back; a fatal one ends the program instead with one line that
// says why, and the exit code that the program chose for that case.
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

std::string NoDesktopLine() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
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
    std::_Exit(exitCodeWithoutDesktop);
}

// A display that takes the connection but never answers would hold the start for ever;
// no display answers its first requests this slowly.
constexpr auto kLongestStart = std::chrono::seconds(10);

// Ends the program as without a desktop unless the start ends first.
class StartWatch {
  public:
    StartWatch()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!ended_.wait_for(lock, kLongestStart, [this] { return done_; }))
                  EndWithoutDesktop();
          }) {}
    ~StartWatch() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_; // last: it starts once the rest is made
};

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg)
        EndWithoutDesktop();
    auto text_of = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    std::lock_guard<std::mutex> lock(heldMutex);
    heldMessages.push_back({type, text_of(context.file), text_of(context.function),
                            text_of(context.category), context.line, text});
}

// The messages of a start that succeeded go where they would have gone, in order.
void ReleaseStartMessages() {
    std::vector<HeldMessage> held;
    {
        std::lock_guard<std::mutex> lock(heldMutex);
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
        default:
            logger.critical("%s", text.constData());
            break;
        }
    }
}

void SendActivateApp(Qt::ApplicationState state) {
    ApplicationActivated(state == Qt::ApplicationActive);
}

} // namespace

void StartApplication(int& argc, char** argv) {
    if (QApplication::instance() != nullptr) {
        return;
    }
    programName = ProgramResources().facts.programName;
    if (argc > 0 && argv[0] != nullptr) {
        const char* slash = std::strrchr(argv[0], '/');
        programName = slash != nullptr ? slash + 1 : argv[0];
    }
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessage);
    {
        StartWatch watch;
        application = new PlatformApplication(argc, argv);
    }
    qInstallMessageHandler(previous);
    ReleaseStartMessages();
    // Windows end by DestroyWindow and the program by its quit message, never because a
    // last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(application, &QGuiApplication::applicationStateChanged, application,
                     &SendActivateApp);
    InstallQtWindowDriver();
    InstallQtLoopDriver();
    InstallQtDialogDriver();
    InstallDialogKeyFilter();
    // Text on the emulated display is drawn in the desktop's fonts from now on.
    InstallTextRasterizer();
    // A window whose class names no icon of its own (a dialog) shows the program's, by
    // which the desktop's task list and window switcher show it; a Wayland compositor
    // takes the icon from the desktop entry that the windows name.
    QApplication::setWindowIcon(QIcon(ProgramIconPixmap()));
    const char* entry = ProgramResources().facts.desktopEntry;
    if (*entry != '\0') {
        QGuiApplication::setDesktopFileName(QString::fromUtf8(entry));
    }
}

void StartApplicationWithoutDesktop(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    StartApplication(argc, argv);
}

void SetExitCodeWithoutDesktop(int exitCode) {
    exitCodeWithoutDesktop = exitCode;
}

void EnsureApplication() {
    if (QApplication::instance() == nullptr) {
        defaultName = ProgramResources().facts.programName;
        defaultArgv[0] = defaultName.data();
        StartApplication(defaultArgc, defaultArgv);
    }
}

void StopApplication() {
    if (!application) {
        return;
    }
    ForEachWindowRecord([](WindowRecord& record) {
        if (record.parent == nullptr) {
            DestroyWindow(record.handle);
        }
    });
    application->DeleteRetired();
    RemoveTextRasterizer();
    delete application;
    application = nullptr;
}

void StopApplicationAndExit(int exitCode) {
    ForEachWindowRecord([](WindowRecord& record) {
        if (record.parent == nullptr) {
            DestroyWindow(record.handle);
        }
    });
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void DeleteRetiredWidgets() {
    if (application) {
        application->DeleteRetired();
    }
}

void RetireWidget(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    widget->hide();
    if (application) {
        application->Retire(widget);
    } else {
        delete widget;
    }
}
