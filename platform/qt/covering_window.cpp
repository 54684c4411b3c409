#include "platform/qt/covering_window.h"

#include "platform/core/window_system.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

HostWindow* CoveringHost(HWND window) {
    auto* host = qobject_cast<HostWindow*>(WidgetOf(window));
    return host != nullptr && host->isWindow() && host->CoversScreen() ? host : nullptr;
}

HWND CoveringOwner(HWND window) {
    return CoveringOwnerOf(window);
}

namespace {

// Hands the window manager the input of the program's windows before Qt delivers it, to
// refuse what a disabled window owned by a covering window may not have
// (RefusesNativeInput): no modal state of Qt's blocks it there.
class DisabledInputFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        NativeInput input = NativeInput::Pointer;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            input = NativeInput::Key;
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        HWND window = widget != nullptr ? HandleOf(widget) : nullptr;
        return RefusesNativeInput(window, input, qobject_cast<HostWindow*>(widget) != nullptr);
    }
};

} // namespace

void RefuseDisabledInput() {
    static DisabledInputFilter* filter = nullptr;
    if (filter == nullptr && QApplication::instance() != nullptr) {
        filter = new DisabledInputFilter(QApplication::instance());
        QApplication::instance()->installEventFilter(filter);
    }
}
