#include "platform/qt/dialog_host.h"

#include "platform/core/dialog_driver.h"
#include "platform/core/window_system.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/dialog_style.h"
#include "platform/qt/qt_platform.h"
#include "platform/text.h"
#include "platform/window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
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
#include <cstring>
#include <vector>

namespace {

// The bits of an edit field's style that align its text (ES_LEFT, ES_CENTER, ES_RIGHT).
constexpr DWORD kAlignmentBits = 0x3;
// An icon control's size: the icons' own, in pixels.
constexpr int kIconSize = 32;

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
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [handle, edit] { EditTextTyped(handle, ToAnsi(edit->text())); });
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

// ---- dialog units ----

// The old desktop's dialog faces, which this desktop does not have. DejaVu Sans takes
// their place: the templates' texts fit their rectangles in it, as measured at 96 dpi and
// at twice that (tests/platform_qt/dialog_look_test.cpp), where a narrower face rounds
// the dialog units down and leaves too little room beside a check box. Without it, the
// desktop's sans-serif face, rather than whatever the font matcher makes of the name.
constexpr const char* kDialogFaces[] = {"Helv", "MS Sans Serif", "MS Shell Dlg"};

bool IsDialogFace(const char* name) {
    for (const char* face : kDialogFaces) {
        if (std::strcmp(name, face) == 0) {
            return true;
        }
    }
    return false;
}

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    QFont font;
    if (dialogTemplate.fontName != nullptr && IsDialogFace(dialogTemplate.fontName)) {
        font.setFamilies(
            {QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif"), font.defaultFamily()});
    } else if (dialogTemplate.fontName != nullptr) {
        font.setFamilies({FromAnsi(dialogTemplate.fontName), font.defaultFamily()});
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(dialogTemplate.fontPoints > 0 ? dialogTemplate.fontPoints : 8);
    return font;
}

// ---- building ----

HWND BuildDialog(const DialogTemplate& dialogTemplate, HWND dialog, DialogHost* host, HWND owner) {
    QFont font = DialogFont(dialogTemplate);
    host->setFont(font);
    DialogUnits units = UnitsOfFont(font);

    HWND firstTabStop = nullptr;
    std::vector<HWND> controls = BuildDialogControls(dialogTemplate, dialog, units, &firstTabStop);
    const std::vector<ControlTraits> traits = DialogControlTraits(dialogTemplate);
    std::vector<QWidget*> widgets;
    WindowFacts dialogFacts;
    ReadWindowFacts(dialog, &dialogFacts);
    for (size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& control = dialogTemplate.controls[i];
        HWND handle = controls[i];
        QWidget* widget = control.kind == ControlClass::Button ? MakeButton(control, handle, host)
                          : control.kind == ControlClass::Edit ? MakeEdit(control, handle, host)
                                                               : MakeStatic(control, host);
        SetNativeWindow(handle, widget);
        TieWidget(widget, handle);
        widget->setStyle(DialogControlStyle());
        widget->setGeometry(units.X(control.x), units.Y(control.y), units.X(control.cx),
                            units.Y(control.cy));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label that reaches past the dialog's right edge (the password prompt's
            // text does, by a unit) wraps its text within the part of it that shows.
            int past = widget->geometry().right() + 1 - units.X(dialogTemplate.cx);
            label->setContentsMargins(0, 0, std::max(0, past), 0);
        }
        widget->setEnabled((control.style & WS_DISABLED) == 0);
        // A widget that never takes the focus was made so.
        if (traits[i].focus != ControlFocus::Never) {
            widget->setFocusPolicy(traits[i].focus == ControlFocus::TabAndClick ? Qt::StrongFocus
                                                                                : Qt::ClickFocus);
        }
        widgets.push_back(widget);
    }
    // A label shows its mnemonic underlined where it names a control (Qt underlines a
    // label's mnemonic only with a buddy); what the mnemonic does is the dialog manager's.
    for (size_t i = 0; i < controls.size(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(widgets[i]);
            label != nullptr && traits[i].buddy >= 0) {
            label->setBuddy(widgets[size_t(traits[i].buddy)]);
        }
        ApplyText(controls[i]);
        if (auto* label = qobject_cast<QLabel*>(widgets[i]);
            label != nullptr && KindOf(dialogTemplate.controls[i]) == SS_ICON) {
            // An icon control shows its icon at the icon's own size.
            const char* name = dialogTemplate.controls[i].text;
            if (name != nullptr && name[0] == '#') {
                SendMessage(
                    controls[i], STM_SETICON,
                    reinterpret_cast<WPARAM>(LoadIcon(dialogFacts.instance, std::atoi(name + 1))),
                    0);
            }
            label->resize(kIconSize, kIconSize);
        }
    }
    for (QWidget* widget : widgets) {
        host->WatchKeysOf(widget);
    }
    // Frames and group boxes lie beneath the controls they frame, in template order.
    for (size_t i = controls.size(); i-- > 0;) {
        if (IsFrameOrGroup(dialogTemplate.controls[i])) {
            widgets[i]->lower();
        }
    }
    const DialogPlacement place = PlaceDialog(dialogTemplate, owner, units);
    QWidget* relativeTo = WidgetOf(place.relativeTo);
    const QPoint origin =
        relativeTo != nullptr ? relativeTo->mapToGlobal(QPoint(0, 0)) : GlobalFromScreen(0, 0);
    host->move(origin + QPoint(place.x, place.y));
    host->resize(place.width, place.height);
    ReportClientSize(dialog, ToDevice(host->width()), ToDevice(host->height()));
    return firstTabStop;
}

// ---- the dialog's widget ----

DialogHost::DialogHost(HWND dialog) : QDialog(nullptr), dialog_(dialog) {
    TieWidget(this, dialog);
}

bool DialogHost::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        SendActivation(dialog_, true);
    } else if (event->type() == QEvent::WindowDeactivate) {
        SendActivation(dialog_, false);
    } else if (event->type() == QEvent::ShortcutOverride &&
               AnswerKey(static_cast<QKeyEvent*>(event), false)) {
        // The dialog manager's keys come as key presses, never as Qt's own shortcuts.
        event->accept();
        return true;
    } else if (event->type() == QEvent::KeyPress &&
               AnswerKey(static_cast<QKeyEvent*>(event), true)) {
        // Before Qt's own handling, which would move its focus on Tab.
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void DialogHost::WatchKeysOf(QWidget* control) {
    control->installEventFilter(this);
}

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return QDialog::eventFilter(watched, event);
    }
    bool act = event->type() == QEvent::KeyPress;
    if (!AnswerKey(static_cast<QKeyEvent*>(event), act)) {
        return false;
    }
    event->accept();
    return true;
}

void DialogHost::keyPressEvent(QKeyEvent* event) {
    // What event() left: not QDialog's handling, since Enter and Escape are the dialog
    // manager's.
    QWidget::keyPressEvent(event);
}

namespace {

// The key as the dialog manager sees it: Enter, Escape, Tab, an arrow, or the ANSI
// character typed (Ctrl with a letter is its control character, as the old desktop typed
// it).
DialogKey DialogKeyOf(const QKeyEvent* event) {
    int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    bool plain = !modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
    const WPARAM virtualKey = VirtualKeyOf(event);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return {DialogKey::Kind::Enter, 0, false, virtualKey};
    }
    if (key == Qt::Key_Escape) {
        return {DialogKey::Kind::Escape, 0, false, virtualKey};
    }
    if (plain && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        bool back = key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
        return {back ? DialogKey::Kind::BackTab : DialogKey::Kind::Tab, 0, false, virtualKey};
    }
    if (plain && (key == Qt::Key_Down || key == Qt::Key_Right)) {
        return {DialogKey::Kind::NextInGroup, 0, false, virtualKey};
    }
    if (plain && (key == Qt::Key_Up || key == Qt::Key_Left)) {
        return {DialogKey::Kind::PreviousInGroup, 0, false, virtualKey};
    }
    DialogKey typed{DialogKey::Kind::Character, 0, modifiers.testFlag(Qt::AltModifier), virtualKey};
    bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    std::string ansi;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        typed.character = letter ? char(key - Qt::Key_A + 1) : 0;
    } else if (Utf8ToAnsi(event->text().toStdString(), ansi) && ansi.size() == 1) {
        typed.character = ansi[0];
    } else if (letter || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        typed.character = char(key); // Alt may leave a key without its text
    }
    return typed;
}

} // namespace

bool DialogHost::AnswerKey(const QKeyEvent* event, bool act) {
    return DialogManagerKey(dialog_, DialogKeyOf(event), act);
}

void ApplyModalFrame(QWidget* window) {
    Qt::WindowFlags flags = window->windowFlags();
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    window->setWindowFlags(flags | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(window->size());
}

void DialogHost::closeEvent(QCloseEvent* event) {
    event->ignore(); // the dialog manager decides, and ends the dialog itself
    DialogCloseRequested(dialog_);
}

// ---- the dialog manager's driver ----

namespace {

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

void Beep() {
    MessageBeep(0);
}

} // namespace

void InstallQtDialogDriver() {
    DialogDriver driver;
    driver.beep = &Beep;
    driver.controlChanged = &ShowControlState;
    AddModalWindows(driver);
    InstallDialogDriver(driver);
}
