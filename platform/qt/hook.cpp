// The Qt event filter that offers the message-filter hook (platform/core/hook_chain.h)
// the keys that Qt delivers to the program's widgets; the hook chain chooses which of
// them the hook sees.

#include "platform/hook.h"

#include "platform/core/window_system.h"
#include "platform/qt/qt_platform.h"
#include "platform/secret.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Sees every key event of the application before its receiver does.
class DialogKeyFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) {
            return false;
        }
        // An unhandled key travels up to the parents; the hook sees it once, at the
        // widget that received it first.
        if (event == lastEvent_ && lastReceiver_ && widget != lastReceiver_ &&
            widget->isAncestorOf(lastReceiver_)) {
            return false;
        }
        lastEvent_ = event;
        lastReceiver_ = widget;
        return FilterDialogKey(widget, static_cast<QKeyEvent*>(event));
    }

  private:
    const QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

} // namespace

bool FilterDialogKey(QWidget* receiver, QKeyEvent* event) {
    if (!MessageFilterInstalled()) {
        return false; // nothing to offer the key to: it is not translated
    }
    HWND window = HandleOf(receiver);
    bool release = event->type() == QEvent::KeyRelease;
    MSG message{
        window, KeyMessageOf(event, release), VirtualKeyOf(event), KeyLParam(event, release), 0,
        {0, 0}};
    const bool taken = FilterKeyMessage(&message);
    WipeSecret(&message, sizeof message); // the key may be one typed into the prompt
    return taken;
}

void InstallDialogKeyFilter() {
    QCoreApplication* application = QApplication::instance();
    application->installEventFilter(new DialogKeyFilter(application));
}
