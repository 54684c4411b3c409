#include "platform/qt/dialog_host.h"

#include "platform/core/dialog_driver.h"
#include "platform/core/window_system.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/control_widgets.h"
#include "platform/qt/dialog_style.h"
#include "platform/qt/qt_platform.h"
#include "platform/secret.h"
#include "platform/text.h"
#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    if (dialogTemplate.fontName == nullptr && dialogTemplate.fontPoints <= 0) {
        return QApplication::font(); // a message box's: the desktop's own
    }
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
        QWidget* widget = MakeControlWidget(control, handle, host);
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
        ShowControlState(controls[i], ControlChange::Text);
        if (auto* label = qobject_cast<QLabel*>(widgets[i]);
            label != nullptr && IsIconControl(dialogTemplate.controls[i])) {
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
        if (FramesOtherControls(dialogTemplate.controls[i])) {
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
    // The key's one character in the ANSI set, read without a copy that would stay behind:
    // the key may be one typed into the prompt.
    const QString text = event->text();
    char byte = 0;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        typed.character = letter ? char(key - Qt::Key_A + 1) : 0;
    } else if (text.size() == 1 && AnsiByteOf(text[0], &byte)) {
        typed.character = byte;
    } else if (letter || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        typed.character = char(key); // Alt may leave a key without its text
    }
    WipeSecret(&byte, sizeof byte);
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
