// The application object, the retirement of widgets whose windows are gone, and the
// application's activation turned into WM_ACTIVATEAPP.

#include "platform/app.h"

#include "platform/core/window_record.h"
#include "platform/messages.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/text_rasterizer.h"
#include "platform/window.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <memory>
#include <vector>

namespace {

// Counts the Qt events being delivered, so that a widget is deleted only when none of
// its handlers can still be running.
class PlatformApplication : public QApplication {
  public:
    PlatformApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        ++depth_;
        bool result = QApplication::notify(receiver, event);
        if (--depth_ == 0) {
            DeleteRetired();
        }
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
char defaultName[] = "quenva";
char* defaultArgv[] = {defaultName, nullptr};

void SendActivateApp(Qt::ApplicationState state) {
    WPARAM active = state == Qt::ApplicationActive ? 1 : 0;
    ForEachWindowRecord([active](WindowRecord& record) {
        if (record.parent == nullptr && record.host != nullptr && !record.destroying) {
            SendMessage(record.handle, WM_ACTIVATEAPP, active, 0);
        }
    });
}

} // namespace

void StartApplication(int& argc, char** argv) {
    if (QApplication::instance() != nullptr) {
        return;
    }
    application = new PlatformApplication(argc, argv);
    // Windows end by DestroyWindow and the program by its quit message, never because a
    // last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(application, &QGuiApplication::applicationStateChanged, application,
                     &SendActivateApp);
    InstallDialogKeyFilter();
    // Text on the emulated display is drawn in the desktop's fonts from now on.
    InstallTextRasterizer();
}

void StartApplicationWithoutDesktop(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    StartApplication(argc, argv);
}

void EnsureApplication() {
    if (QApplication::instance() == nullptr) {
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
