#include "platform/qt/dialog_style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

// Qt may ask a style about an option with no widget, in which case the application's font stands
// in.
QFont FontOf(const QWidget* widget) {
    return widget != nullptr ? widget->font() : QApplication::font();
}

// Half a dialog character: the gap between an indicator and its text, and around a
// group box's title.
int HalfCharacter(const QFont& font) {
    // The division drops the half pixel: a baseX of 7 gives 3. A baseX of 1 would give 0, so the
    // gap is held to at least one pixel.
    return std::max(1, UnitsOfFont(font).baseX / 2);
}

class DialogControlProxy : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            // Width and height share this answer, which keeps the indicator square: an ascent of
            // 12 gives 13 by 13.
            return Metrics(option, widget).ascent() + 1;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return HalfCharacter(FontOf(widget));
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // The focus mark of a push button, check box or radio button: a dotted rectangle
    // around its text, or inside a push button's frame, drawn whenever it has the focus
    // however the focus came there (Qt's own styles mark it only once a key has moved the
    // focus in the window, and each in a way of its own).
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool marked =
            element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton;
        if (!marked || button == nullptr || (button->state & State_HasFocus) == 0) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionButton unfocused = *button;
        unfocused.state &= ~(State_HasFocus | State_KeyboardFocusChange);
        QProxyStyle::drawControl(element, &unfocused, painter, widget);
        QRect mark;
        if (element == CE_PushButton) {
            const int frame = proxy()->pixelMetric(PM_DefaultFrameWidth, button, widget);
            mark = button->rect.adjusted(frame + 1, frame + 1, -frame - 1, -frame - 1);
        } else {
            mark = proxy()->subElementRect(element == CE_CheckBox ? SE_CheckBoxFocusRect
                                                                  : SE_RadioButtonFocusRect,
                                           button, widget);
        }
        painter->save();
        QPen pen(button->palette.color(QPalette::WindowText), 0);
        pen.setDashPattern({1.0, 1.0}); // every other pixel
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(mark.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        // The cast gives null when the option is not a group box's, and such a call goes to the
        // wrapped style unchanged.
        auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || box == nullptr) {
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
        const QRect& whole = box->rect;
        QFontMetrics metrics = Metrics(option, widget);
        // Without a title the line has no height, so the frame fills the whole rectangle.
        const int lineHeight = box->text.isEmpty() ? 0 : metrics.height();
        QRect frame = whole.adjusted(0, lineHeight / 2, 0, 0);
        switch (part) {
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxLabel: {
            if (box->text.isEmpty()) {
                return QRect();
            }
            // The title with a gap on either side, where the frame's top line is left out.
            QFont font = FontOf(widget);
            int gap = HalfCharacter(font);
            int width = metrics.size(Qt::TextShowMnemonic, box->text).width() + 2 * gap;
            // The gap is taken off the left so that the text, centred between its two gaps, starts
            // one baseX in: with baseX 7 and gap 3 the label starts at 4 and its text at 7.
            QRect label(whole.left() + UnitsOfFont(font).baseX - gap, whole.top(), width,
                        lineHeight);
            // A title too long for the box is cut at the box's edge.
            return label.intersected(whole);
        }
        case SC_GroupBoxContents:
            // The contents start under the title's line: with a height of 15 the frame starts at 7
            // and the contents 8 lower, at 15. Without a title the 1 still keeps them off the
            // frame's line.
            return frame.adjusted(1, std::max(1, lineHeight - lineHeight / 2), -1, -1);
        default:
            return QRect(); // never checkable
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || box == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QRect frame = subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget);
        QRect label = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
        painter->save();
        painter->setPen(box->palette.color(QPalette::Mid));
        painter->setBrush(Qt::NoBrush);
        // A one pixel pen draws the right and bottom lines one pixel outside the rectangle given,
        // hence the -1.
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        if (!label.isEmpty()) {
            // Painted after the frame, as this is what opens the gap in its top line.
            painter->fillRect(label, box->palette.brush(QPalette::Window));
            int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;
            if (proxy()->styleHint(SH_UnderlineShortcut, box, widget) == 0) {
                flags |= Qt::TextHideMnemonic;
            }
            proxy()->drawItemText(painter, label, flags, box->palette,
                                  (box->state & State_Enabled) != 0, box->text,
                                  QPalette::WindowText);
        }
        painter->restore();
    }

  private:
    // With no widget to ask, the metrics the option carries are used before the application's
    // font.
    static QFontMetrics Metrics(const QStyleOption* option, const QWidget* widget) {
        if (widget == nullptr && option != nullptr) {
            return option->fontMetrics;
        }
        return QFontMetrics(FontOf(widget));
    }
};

} // namespace

DialogUnits UnitsOfFont(const QFont& font) {
    QFontMetrics metrics(font);
    return UnitsOfFontMetrics(metrics.horizontalAdvance(QStringLiteral(
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                              metrics.height());
}

QStyle* DialogControlStyle() {
    // The pointer turns null by itself when the style is deleted, which is what makes the test
    // below work.
    static QPointer<QStyle> style;
    if (style.isNull()) {
        // A child of the application, so that it goes when the application does and a
        // later application makes its own.
        style = new DialogControlProxy;
        style->setParent(qApp);
    }
    return style.data();
}
