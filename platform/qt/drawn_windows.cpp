/*
 * Paints chosen top-level widgets into images and puts these on their X11 windows where Qt cannot
 * paint the screen. DrawWhereQtCannot registers a window and, the first time, installs one event
 * filter on the application. The filter drops Qt's paint events for registered windows and turns
 * updates, resizes, shows and exposures into requests, which a zero timer gathers into a single
 * drawing per window. Pop-ups and tool tips are registered by the filter when they show.
 */
#include "platform/qt/drawn_windows.h"

#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The least depth of a screen that Qt's widgets paint on: its backing stores hold pixels
// of 15 bits or more, never the codes of an 8-bit colour table.
constexpr int kLeastWidgetDepth = 15;

// The windows that the layer draws, their pictures drawn again once the events that
// asked for it are handled.
class DrawnWindows : public QObject {
  public:
    void Add(QWidget* window) {
        if (!Drawn(window)) {
            windows_.emplace_back(window);
        }
        Ask(window);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        // Rendering in Draw sends its paint events through this same filter, so drawing_ lets them
        // pass; without it the picture would stay at its fill colour.
        case QEvent::Paint:
            // Qt's own painting reaches no pixel; the picture is painted in Draw.
            return watched->isWidgetType() && !drawing_ &&
                   Drawn(static_cast<QWidget*>(watched)->window());
        case QEvent::UpdateRequest:
        case QEvent::Resize:
        case QEvent::Show:
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (Drawn(widget)) {
                    Ask(widget);
                } else if (event->type() == QEvent::Show && widget->isWindow() &&
                           (widget->windowType() == Qt::Popup ||
                            widget->windowType() == Qt::ToolTip)) {
                    Add(widget); // an edit field's menu, a tip
                }
            }
            break;
        // An exposure comes to the native QWindow and not to the widget, so the widget is found by
        // its window handle.
        case QEvent::Expose:
            if (watched->isWindowType()) {
                for (const QPointer<QWidget>& window : windows_) {
                    if (!window.isNull() && window->windowHandle() == watched) {
                        Ask(window);
                    }
                }
            }
            break;
        default:
            break;
        }
        return false;
    }

  private:
    bool Drawn(const QWidget* window) const {
        return std::any_of(windows_.begin(), windows_.end(),
                           [window](const QPointer<QWidget>& w) { return w.data() == window; });
    }

    void Ask(QWidget* window) {
        if (std::find(asked_.begin(), asked_.end(), window) == asked_.end()) {
            asked_.emplace_back(window);
        }
        // Ten updates before control returns to the event loop start one timer and draw the window
        // once.
        if (!posted_) {
            posted_ = true;
            QTimer::singleShot(0, this, [this] { DrawAsked(); });
        }
    }

    void DrawAsked() {
        posted_ = false;
        std::vector<QPointer<QWidget>> asked;
        // Taken out first, so that a request made during drawing goes to a fresh list with a new
        // timer and cannot upset the loop.
        asked.swap(asked_);
        for (const QPointer<QWidget>& window : asked) {
            if (!window.isNull()) {
                Draw(window.data());
            }
        }
        windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                      [](const QPointer<QWidget>& w) { return w.isNull(); }),
                       windows_.end());
    }

    void Draw(QWidget* window) {
        // Without a native window there is nothing to put the picture on, and asking for winId
        // would create one; an empty size would give a null image.
        if (!window->isVisible() || !window->testAttribute(Qt::WA_WState_Created) ||
            window->width() <= 0 || window->height() <= 0) {
            return;
        }
        QImage picture(QSize(ToDevice(window->width()), ToDevice(window->height())),
                       QImage::Format_RGB32);
        // The widget paints in logical pixels; the ratio scales them to the image's device pixels.
        picture.setDevicePixelRatio(DeviceRatio());
        picture.fill(window->palette().window().color());
        drawing_ = true;
        window->render(&picture, QPoint(), QRegion(),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
        drawing_ = false;
        // The last argument is the row length in pixels: 1200 bytes a row make 300.
        ShowPictureOnX11Window(window->winId(), reinterpret_cast<const uint32_t*>(picture.bits()),
                               picture.width(), picture.height(),
                               size_t(picture.bytesPerLine()) / sizeof(uint32_t));
    }

    std::vector<QPointer<QWidget>> windows_;
    std::vector<QPointer<QWidget>> asked_;
    bool posted_ = false;
    bool drawing_ = false;
};

DrawnWindows* drawnWindows = nullptr;

} // namespace

bool QtPaintsScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // No screen counts as one that Qt can paint, so the layer then draws nothing; a depth of 8
    // fails, 15 and 24 pass.
    return screen == nullptr || screen->depth() >= kLeastWidgetDepth;
}

bool WindowsShowable() {
    return QtPaintsScreen() ||
           (QGuiApplication::platformName() == QLatin1String("xcb") && X11ShowsPictures());
}

void DrawWhereQtCannot(QWidget* window) {
    if (QtPaintsScreen() || !WindowsShowable()) {
        return;
    }
    if (drawnWindows == nullptr) {
        drawnWindows = new DrawnWindows;
        qApp->installEventFilter(drawnWindows);
    }
    drawnWindows->Add(window);
}
