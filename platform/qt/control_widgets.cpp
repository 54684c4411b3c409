#include "platform/qt/control_widgets.h"

#include "platform/core/window_system.h"
#include "platform/messages.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/dialog_style.h"
#include "platform/qt/qt_platform.h"
#include "platform/secret.h"
#include "platform/text.h"
#include "platform/window.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <algorithm>

namespace {

// The bits of an edit field's style that align its text (ES_LEFT, ES_CENTER, ES_RIGHT).
constexpr DWORD kAlignmentBits = 0x3;

// Edit fields take only what the ANSI set can hold, since their text crosses the
// interface as ANSI bytes; control characters never become text.
class AnsiValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar c : input) {
            if (!AnsiCanHold(c) || c.unicode() < 0x20 ||
                (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
                return Invalid;
            }
        }
        return Acceptable;
    }
};

// A password field takes typed keys only. What the clipboard or the selection holds
// (pasted by key, by the middle button or dropped) may be a password another program or
// an earlier user left there; over the lock, pasting it would be a way in without
// knowing it.
class TypedOnlyEdit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool shiftInsert = event->key() == Qt::Key_Insert &&
                                 (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
        if (event->matches(QKeySequence::Paste) || shiftInsert) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    // The selection goes in on the middle button's release, where the windowing system has
    // one.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }
};

// Check boxes and radio buttons never change themselves: a click reports to the dialog
// manager, which decides what the button then shows.
class ManualCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};

class ManualRadioButton : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    void nextCheckState() override {}
};

DWORD KindOf(const DialogControl& control) {
    return control.kind == ControlClass::Static ? (control.style & kStaticKindBits)
                                                : (control.style & kButtonKindBits);
}

bool IsFrameOrGroup(const DialogControl& control) {
    DWORD kind = KindOf(control);
    return (control.kind == ControlClass::Button && kind == BS_GROUPBOX) ||
           (control.kind == ControlClass::Static && kind >= SS_BLACKRECT && kind <= SS_WHITEFRAME);
}

// "&&" is a literal "&"; a single "&" marks the mnemonic, which a label without a
// control after it cannot offer, so it is dropped there.
QString WithoutMnemonic(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        result.append(text[i]);
    }
    return result;
}

QString LabelText(const WindowFacts& facts, const QLabel* label) {
    QString text = FromAnsi(facts.title);
    if ((facts.style & SS_NOPREFIX) != 0) {
        return label->buddy() != nullptr ? QString(text).replace("&", "&&") : text;
    }
    return label->buddy() != nullptr ? text : WithoutMnemonic(text);
}

QWidget* MakeButton(const DialogControl& control, HWND handle, QWidget* parent) {
    QString text = FromAnsi(control.text != nullptr ? control.text : "");
    DWORD kind = KindOf(control);
    QAbstractButton* button = nullptr;
    switch (kind) {
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(text, parent);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case BS_CHECKBOX:
    case BS_3STATE:
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE:
        button = new ManualCheckBox(text, parent);
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        button = new ManualRadioButton(text, parent);
        button->setAutoExclusive(false);
        break;
    default: {
        auto* push = new QPushButton(text, parent);
        push->setAutoDefault(false); // Enter is the dialog's, not the focused button's
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    if (kind == BS_3STATE || kind == BS_AUTO3STATE) {
        static_cast<QCheckBox*>(button)->setTristate(true);
    }
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [handle] { ButtonClicked(handle); });
    return button;
}

QWidget* MakeEdit(const DialogControl& control, HWND handle, QWidget* parent) {
    const bool password = (control.style & ES_PASSWORD) != 0;
    auto* edit = password ? new TypedOnlyEdit(parent) : new QLineEdit(parent);
    edit->setValidator(new AnsiValidator(edit));
    edit->setFrame((control.style & WS_BORDER) != 0);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setAcceptDrops(false);
    }
    if ((control.style & ES_READONLY) != 0) {
        edit->setReadOnly(true);
    }
    DWORD align = control.style & kAlignmentBits;
    edit->setAlignment(align == ES_CENTER  ? Qt::AlignHCenter
                       : align == ES_RIGHT ? Qt::AlignRight
                                           : Qt::AlignLeft);
    edit->setMaxLength(kMostEditText);
    edit->setText(FromAnsi(control.text != nullptr ? control.text : ""));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [handle, edit] {
        std::string typed = ToAnsi(edit->text());
        EditTextTyped(handle, typed);
        WipeSecret(typed); // the record has its copy; a password field's is a password
    });
    return edit;
}

QWidget* MakeStatic(const DialogControl& control, QWidget* parent) {
    DWORD kind = KindOf(control);
    if (kind >= SS_BLACKRECT && kind <= SS_WHITEFRAME) {
        auto* frame = new QFrame(parent);
        static constexpr Qt::GlobalColor kColours[3] = {Qt::black, Qt::gray, Qt::white};
        QColor colour = kColours[(kind - SS_BLACKRECT) % 3];
        QPalette palette = frame->palette();
        if (kind <= SS_WHITERECT) {
            palette.setColor(QPalette::Window, colour);
            frame->setAutoFillBackground(true);
        } else {
            palette.setColor(QPalette::WindowText, colour);
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            frame->setLineWidth(1);
        }
        frame->setPalette(palette);
        return frame;
    }
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    if (kind == SS_ICON) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    Qt::Alignment horizontal = kind == SS_CENTER  ? Qt::AlignHCenter
                               : kind == SS_RIGHT ? Qt::AlignRight
                                                  : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
    return label;
}

// An edit field's selection as the dialog manager keeps it, the caret at its end; Qt's
// field scrolls to show the caret. Without a state yet, the caret at the start.
void ApplySelection(HWND control, QLineEdit* edit) {
    const ControlState* state = FindControlState(control);
    const int length = int(edit->text().size());
    const int start = state != nullptr ? std::min(state->selectionStart, length) : 0;
    const int end = state != nullptr ? std::clamp(state->selectionEnd, start, length) : 0;
    edit->setSelection(start, end - start);
}

void ApplyText(HWND control) {
    WindowFacts facts;
    QWidget* widget = WidgetOf(control);
    if (!ReadWindowFacts(control, &facts) || widget == nullptr) {
        return;
    }
    QString text = FromAnsi(facts.title);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        ApplySelection(control, edit);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if ((facts.style & kStaticKindBits) != SS_ICON) {
            label->setText(LabelText(facts, label));
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(text);
    }
}

} // namespace

QWidget* MakeControlWidget(const DialogControl& control, HWND handle, QWidget* parent) {
    return control.kind == ControlClass::Button ? MakeButton(control, handle, parent)
           : control.kind == ControlClass::Edit ? MakeEdit(control, handle, parent)
                                                : MakeStatic(control, parent);
}

bool FramesOtherControls(const DialogControl& control) {
    return IsFrameOrGroup(control);
}

bool IsIconControl(const DialogControl& control) {
    return KindOf(control) == SS_ICON;
}

// Shows in the control's widget what the dialog manager says the control now holds.
void ShowControlState(HWND control, ControlChange change) {
    WindowFacts facts;
    const ControlState* state = FindControlState(control);
    QWidget* widget = WidgetOf(control);
    if (!ReadWindowFacts(control, &facts) || widget == nullptr) {
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(widget);
    switch (change) {
    case ControlChange::Text:
        ApplyText(control);
        break;
    case ControlChange::Check:
        if (auto* box = qobject_cast<QCheckBox*>(widget); box != nullptr && state != nullptr) {
            box->setCheckState(state->check == 2 ? Qt::PartiallyChecked
                               : state->check    ? Qt::Checked
                                                 : Qt::Unchecked);
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget);
                   radio != nullptr && state != nullptr) {
            radio->setChecked(state->check != 0);
        }
        break;
    case ControlChange::Style:
        if (auto* push = qobject_cast<QPushButton*>(widget)) {
            push->setDefault((facts.style & kButtonKindBits) == BS_DEFPUSHBUTTON);
        }
        break;
    case ControlChange::Icon:
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && state != nullptr) {
            label->setPixmap(IconPixmap(state->icon));
        }
        break;
    case ControlChange::Limit:
        if (edit != nullptr && state != nullptr) {
            edit->setMaxLength(state->limit);
        }
        break;
    case ControlChange::Selection:
        if (edit != nullptr) {
            ApplySelection(control, edit);
        }
        break;
    }
}
