// The message-filter hook chain, and the Qt event filter that hands it the key
// messages of the program's own modal dialogs and message boxes.

#include "platform/hook.h"

#include "platform/core/window_record.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

std::vector<HOOKPROC>& Chain() {
    static std::vector<HOOKPROC> chain;
    return chain;
}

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

HOOKPROC SetWindowsHook(int kind, HOOKPROC hook) {
    if (kind != WH_MSGFILTER || hook == nullptr) {
        return nullptr;
    }
    auto& chain = Chain();
    HOOKPROC previous = chain.empty() ? nullptr : chain.back();
    chain.push_back(hook);
    return previous;
}

BOOL UnhookWindowsHook(int kind, HOOKPROC hook) {
    auto& chain = Chain();
    auto it = std::find(chain.begin(), chain.end(), hook);
    if (kind != WH_MSGFILTER || it == chain.end()) {
        return 0;
    }
    chain.erase(it);
    return 1;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next) {
    if (next == nullptr || *next == nullptr) {
        return 0;
    }
    return (*next)(code, wParam, lParam);
}

bool CallMessageFilter(int code, MSG* message) {
    auto& chain = Chain();
    if (chain.empty()) {
        return false;
    }
    return chain.back()(code, 0, reinterpret_cast<LPARAM>(message)) != 0;
}

bool FilterDialogKey(QWidget* receiver, QKeyEvent* event) {
    if (Chain().empty()) {
        return false;
    }
    HWND window = HandleOf(receiver);
    HWND top = TopLevelOf(window);
    WindowRecord* record = FindWindowRecord(top);
    // Only the program's dialogs and message boxes are filtered, never its other windows.
    if (record == nullptr ||
        (record->className != kDialogClass && record->className != kMessageBoxClass)) {
        return false;
    }
    int code = record->className == kMessageBoxClass ? MSGF_MESSAGEBOX : MSGF_DIALOGBOX;
    bool release = event->type() == QEvent::KeyRelease;
    MSG message{
        window, KeyMessageOf(event, release), VirtualKeyOf(event), KeyLParam(event, release), 0,
        {0, 0}};
    return CallMessageFilter(code, &message);
}

void InstallDialogKeyFilter() {
    QCoreApplication* application = QApplication::instance();
    application->installEventFilter(new DialogKeyFilter(application));
}
