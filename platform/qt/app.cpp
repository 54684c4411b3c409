// The application started and stopped, and its activation turned into WM_ACTIVATEAPP.
#include "platform/app.h"

#include "platform/core/window_system.h"
#include "platform/messages.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/platform_application.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/start_messages.h"
#include "platform/qt/text_rasterizer.h"
#include "platform/resource_tables.h"
#include "platform/window.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int defaultArgc = 1;
std::string defaultName; // the program's own name, as its facts give it
char* defaultArgv[] = {nullptr, nullptr};

void SendActivateApp(Qt::ApplicationState state) {
    ApplicationActivated(state == Qt::ApplicationActive);
}

// Every window without a parent goes, with its children, in the order they were made.
void DestroyTopLevelWindows() {
    for (HWND window : WindowsInOrderOfMaking()) {
        if (TopLevelOf(window) == window) {
            DestroyWindow(window);
        }
    }
}

} // namespace

void StartApplication(int& argc, char** argv) {
    GiveX11Services();
    if (QApplication::instance() != nullptr) {
        return;
    }
    std::string programName = ProgramResources().facts.programName;
    if (argc > 0 && argv[0] != nullptr) {
        const char* slash = std::strrchr(argv[0], '/');
        programName = slash != nullptr ? slash + 1 : argv[0];
    }
    SetStartingProgramName(programName);
    HoldStartMessages();
    PlatformApplication* application = nullptr;
    {
        StartWatch watch;
        application = new PlatformApplication(argc, argv);
    }
    SetApplication(application);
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

void EnsureApplication() {
    if (QApplication::instance() == nullptr) {
        defaultName = ProgramResources().facts.programName;
        defaultArgv[0] = defaultName.data();
        StartApplication(defaultArgc, defaultArgv);
    }
}

void StopApplication() {
    PlatformApplication* application = TheApplication();
    if (!application) {
        return;
    }
    DestroyTopLevelWindows();
    application->DeleteRetired();
    RemoveTextRasterizer();
    SetApplication(nullptr);
    delete application;
}

void StopApplicationAndExit(int exitCode) {
    DestroyTopLevelWindows();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
