// Widgets whose windows are gone: hidden at once, deleted when no Qt event is being
// handled (platform_application.h).

#include "platform/qt/platform_application.h"
#include "platform/qt/qt_platform.h"

namespace {

// Not destroyed by static destruction, which runs after Qt's own has begun: the entry
// routine stops it, or the process ends with it.
PlatformApplication* application = nullptr;

} // namespace

PlatformApplication* TheApplication() {
    return application;
}

void SetApplication(PlatformApplication* made) {
    application = made;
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
