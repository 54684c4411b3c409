/*
 * Draws a border and caption on a child widget that covers the whole dialog. AddDrawnFrame makes
 * room by shifting the controls and enlarging the dialog; after that the frame follows the dialog
 * through an event filter, repainting when its title, activation or size changes. Painting and
 * clicking take the Close box from the same CloseRect, so the box that is drawn is the box that
 * answers. A click there goes to the window handle as a system command; nothing here closes the
 * dialog itself.
 */
#include "platform/qt/drawn_frame.h"

#include "platform/core/window_system.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kBorder = 4;         // the thick modal frame
constexpr int kCaptionPadding = 3; // above and below the title's text

class DrawnFrame : public QWidget {
  public:
    DrawnFrame(QWidget* dialog, HWND handle, const QIcon& icon)
        : QWidget(dialog), handle_(handle), icon_(icon) {
        // With a font 16 pixels high the caption is 16 + 2 * 3 = 22. It is measured once, and
        // AddDrawnFrame moves the controls by it, so it must not change afterwards.
        caption_ = fontMetrics().height() + 2 * kCaptionPadding;
        dialog->installEventFilter(this);
    }
    int Caption() const { return caption_; }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The dialog's title, activation and size show in the caption.
        switch (event->type()) {
        case QEvent::WindowTitleChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::Resize:
            // A child does not follow its parent's size by itself; without this a resized dialog
            // would keep a frame of the old size.
            setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
            update();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        painter.fillRect(rect(), colours.window());
        // The border: dark outside, a light bevel inside it.
        painter.setPen(colours.color(QPalette::Shadow));
        // An outline one pixel thick reaches one pixel past the rectangle given to drawRect, hence
        // the extra pixel off the right and bottom.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(colours.color(QPalette::Light));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));

        const QRect caption = CaptionRect();
        const bool active = window()->isActiveWindow();
        painter.fillRect(caption, colours.color(active ? QPalette::Active : QPalette::Inactive,
                                                QPalette::Highlight));
        const QColor text = colours.color(active ? QPalette::Active : QPalette::Inactive,
                                          QPalette::HighlightedText);
        // The icon at the left, where the system menu opens.
        const int iconSize = caption.height() - 2;
        if (!icon_.isNull()) {
            icon_.paint(&painter, QRect(caption.left() + 1, caption.top() + 1, iconSize, iconSize));
        }
        // The Close box at the right, greyed while the system menu's Close is.
        const QRect close = CloseRect();
        painter.fillRect(close, colours.button());
        painter.setPen(colours.color(QPalette::Shadow));
        painter.drawRect(close.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(CloseGreyed() ? colours.color(QPalette::Disabled, QPalette::ButtonText)
                                          : colours.color(QPalette::Active, QPalette::ButtonText),
                            1.5));
        const QRect cross = close.adjusted(4, 4, -5, -5);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
        // The title, centred between them.
        painter.setPen(text);
        // Four pixels stay free on either side: in a dialog 200 wide with a caption of 22, the
        // icon's square is 20, the Close box starts at 175, and the title runs from 28 to 170.
        const QRect title(caption.left() + iconSize + 4, caption.top(),
                          close.left() - caption.left() - iconSize - 8, caption.height());
        painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight,
                                                  std::max(0, title.width())));
    }

    void mousePressEvent(QMouseEvent* event) override {
        // The Close box is the system command, refused while Close is greyed; the caption
        // itself moves nothing, as the frame is fixed.
        if (event->button() == Qt::LeftButton &&
            CloseRect().contains(event->position().toPoint()) && !CloseGreyed()) {
            SendMessage(handle_, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        // Otherwise the press would go on to the dialog, the parent widget.
        event->accept();
    }

  private:
    QRect CaptionRect() const { return QRect(kBorder, kBorder, width() - 2 * kBorder, caption_); }
    QRect CloseRect() const {
        const QRect caption = CaptionRect();
        const int side = caption.height() - 2;
        return QRect(caption.right() - side, caption.top() + 1, side, side);
    }
    bool CloseGreyed() const {
        WindowFacts facts;
        // Facts that cannot be read count as greyed, so a press then sends nothing.
        return !ReadWindowFacts(handle_, &facts) || facts.closeGrayed;
    }

    HWND handle_;
    QIcon icon_;
    int caption_ = 0;
};

} // namespace

void AddDrawnFrame(QWidget* dialog, HWND handle, const QIcon& icon) {
    // Copied before the frame becomes a child too, or the loop would shift the frame with the
    // controls.
    const QObjectList children = dialog->children();
    auto* frame = new DrawnFrame(dialog, handle, icon);
    for (QObject* child : children) {
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget != nullptr && !widget->isWindow()) {
            widget->move(widget->pos() + QPoint(kBorder, kBorder + frame->Caption()));
        }
    }
    dialog->resize(dialog->width() + 2 * kBorder,
                   dialog->height() + 2 * kBorder + frame->Caption());
    frame->setGeometry(0, 0, dialog->width(), dialog->height());
    // A new child lies on top of its siblings, and this one covers the whole dialog, so it would
    // hide the controls and take their clicks.
    frame->lower(); // beneath the controls
    frame->show();
}
