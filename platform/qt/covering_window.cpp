#include "platform/qt/covering_window.h"

#include "platform/core/window_system.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Owners are followed this far at most: a longer chain is taken as a loop, owned by no
// covering window.
constexpr int kMostOwners = 64;

} // namespace

HostWindow* CoveringHost(HWND window) {
    auto* host = qobject_cast<HostWindow*>(WidgetOf(window));
    return host != nullptr && host->isWindow() && host->CoversScreen() ? host : nullptr;
}

HWND CoveringOwner(HWND window) {
    int depth = 0;
    for (HWND w = TopLevelOf(window); w != nullptr && depth < kMostOwners; ++depth) {
        if (CoveringHost(w) != nullptr) {
            return w;
        }
        WindowFacts facts;
        w = ReadWindowFacts(w, &facts) ? facts.owner : nullptr;
    }
    return nullptr;
}

namespace {

// Refuses the input of a disabled window that a covering window owns (the prompt while
// the notice is up): no modal state of Qt's blocks it, since the keyboard must keep
// reaching the covering window. Keys for the covering window itself pass: the queue
// routes them to the focus.
class DisabledInputFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        HWND window = widget != nullptr ? HandleOf(widget) : nullptr;
        if (window == nullptr || CoveringOwner(window) == nullptr) {
            return false;
        }
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                         event->type() == QEvent::ShortcutOverride;
        if (key && qobject_cast<HostWindow*>(widget) != nullptr) {
            return false;
        }
        return !TakesInput(window);
    }
};

} // namespace

bool OwnedByCoveringWindow(HWND window) {
    return CoveringOwner(window) != nullptr;
}

void RefuseDisabledInput() {
    static DisabledInputFilter* filter = nullptr;
    if (filter == nullptr && QApplication::instance() != nullptr) {
        filter = new DisabledInputFilter(QApplication::instance());
        QApplication::instance()->installEventFilter(filter);
    }
}
