#include "platform/qt/dialog_host.h"

#include "platform/core/dialog_navigation.h"
#include "platform/core/window_record.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/dialog_style.h"
#include "platform/qt/qt_platform.h"
#include "platform/text.h"
#include "platform/window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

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

// A check box that the program checks itself (BS_CHECKBOX, BS_3STATE): a click only
// reports to the dialog.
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

std::unordered_map<HWND, HICON>& ControlIcons() {
    static std::unordered_map<HWND, HICON> icons;
    return icons;
}

DWORD KindOf(const DialogControl& control) {
    return control.kind == ControlClass::Static ? (control.style & 0x1F) : (control.style & 0x0F);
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

QString LabelText(const WindowRecord& record, const QLabel* label) {
    QString text = FromAnsi(record.title);
    if ((record.style & SS_NOPREFIX) != 0) {
        return label->buddy() != nullptr ? QString(text).replace("&", "&&") : text;
    }
    return label->buddy() != nullptr ? text : WithoutMnemonic(text);
}

void NotifyDialog(HWND control, WORD code) {
    WindowRecord* record = FindWindowRecord(control);
    if (record == nullptr || record->destroying) {
        return;
    }
    HWND dialog = record->parent;
    SendMessage(dialog, WM_COMMAND, WORD(record->id),
                LPARAM(MAKELONG(WORD(reinterpret_cast<uintptr_t>(control)), code)));
}

QWidget* MakeButton(const DialogControl& control, HWND handle, QWidget* parent,
                    QButtonGroup** radioGroup) {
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
        button = new ManualCheckBox(text, parent);
        break;
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE:
        button = new QCheckBox(text, parent);
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        button = kind == BS_RADIOBUTTON ? new ManualRadioButton(text, parent)
                                        : new QRadioButton(text, parent);
        button->setAutoExclusive(false);
        if (kind == BS_AUTORADIOBUTTON) {
            // Automatic radio buttons are exclusive within their group, which runs from
            // a control marked WS_GROUP to the next one.
            if (*radioGroup == nullptr) {
                *radioGroup = new QButtonGroup(parent);
            }
            (*radioGroup)->addButton(button);
        }
        break;
    }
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
                     [handle] { NotifyDialog(handle, BN_CLICKED); });
    return button;
}

QWidget* MakeEdit(const DialogControl& control, HWND handle, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new AnsiValidator(edit));
    edit->setFrame((control.style & WS_BORDER) != 0);
    if ((control.style & ES_PASSWORD) != 0) {
        edit->setEchoMode(QLineEdit::Password);
    }
    if ((control.style & ES_READONLY) != 0) {
        edit->setReadOnly(true);
    }
    DWORD align = control.style & 0x3;
    edit->setAlignment(align == ES_CENTER  ? Qt::AlignHCenter
                       : align == ES_RIGHT ? Qt::AlignRight
                                           : Qt::AlignLeft);
    edit->setMaxLength(32767);
    edit->setText(FromAnsi(control.text != nullptr ? control.text : ""));
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [handle] { NotifyDialog(handle, EN_CHANGE); });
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

const char* ClassNameOf(ControlClass kind) {
    return kind == ControlClass::Button ? "button" : kind == ControlClass::Edit ? "edit" : "static";
}

void ApplyText(HWND control) {
    WindowRecord* record = FindWindowRecord(control);
    QWidget* widget = WidgetOf(control);
    if (record == nullptr || widget == nullptr) {
        return;
    }
    QString text = FromAnsi(record->title);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if ((record->style & 0x1F) != SS_ICON) {
            label->setText(LabelText(*record, label));
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(text);
    }
}

int MulDivRounded(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

// ---- dialog units ----

int DialogUnits::X(int units) const {
    return MulDivRounded(units, baseX, 4);
}
int DialogUnits::Y(int units) const {
    return MulDivRounded(units, baseY, 8);
}

DialogUnits UnitsOfFont(const QFont& font) {
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogUnits{std::max(1, (width / 26 + 1) / 2), std::max(1, metrics.height())};
}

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

    std::vector<HWND> controls;
    std::vector<QWidget*> widgets;
    QButtonGroup* radioGroup = nullptr;
    HWND firstTabStop = nullptr;
    WindowRecord* dialogRecord = FindWindowRecord(dialog);
    for (size_t i = 0; i < dialogTemplate.controlCount; ++i) {
        const DialogControl& control = dialogTemplate.controls[i];
        WindowRecord& record = NewWindowRecord();
        HWND handle = record.handle;
        record.procedure = ControlProcedure(control.kind);
        record.className = ClassNameOf(control.kind);
        record.parent = dialog;
        record.id = control.id;
        record.style = control.style | WS_CHILD;
        record.title = control.text != nullptr ? control.text : "";
        record.enabled = (control.style & WS_DISABLED) == 0;
        record.visible = true;
        record.instance = dialogRecord != nullptr ? dialogRecord->instance : nullptr;
        if ((control.style & WS_GROUP) != 0) {
            radioGroup = nullptr;
        }
        QWidget* widget = control.kind == ControlClass::Button
                              ? MakeButton(control, handle, host, &radioGroup)
                          : control.kind == ControlClass::Edit ? MakeEdit(control, handle, host)
                                                               : MakeStatic(control, host);
        record.host = widget;
        TieWidget(widget, handle);
        widget->setStyle(DialogControlStyle());
        record.clientWidth = int16_t(units.X(control.cx));
        record.clientHeight = int16_t(units.Y(control.cy));
        widget->setGeometry(units.X(control.x), units.Y(control.y), units.X(control.cx),
                            units.Y(control.cy));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label that reaches past the dialog's right edge (the password prompt's
            // text does, by a unit) wraps its text within the part of it that shows.
            int past = widget->geometry().right() + 1 - units.X(dialogTemplate.cx);
            label->setContentsMargins(0, 0, std::max(0, past), 0);
        }
        widget->setEnabled(record.enabled);
        bool tabStop = (control.style & WS_TABSTOP) != 0;
        if (control.kind != ControlClass::Static && !IsFrameOrGroup(control)) {
            widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        }
        if (control.kind == ControlClass::Button && KindOf(control) == BS_DEFPUSHBUTTON &&
            dialogRecord != nullptr && dialogRecord->defaultId == 0) {
            dialogRecord->defaultId = control.id;
        }
        if (tabStop && firstTabStop == nullptr) {
            firstTabStop = handle;
        }
        controls.push_back(handle);
        widgets.push_back(widget);
    }
    // A label's mnemonic moves the focus to the control that follows it.
    for (size_t i = 0; i < controls.size(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(widgets[i])) {
            if (i + 1 < widgets.size() &&
                (FindWindowRecord(controls[i])->style & SS_NOPREFIX) == 0) {
                label->setBuddy(widgets[i + 1]);
            }
        }
        ApplyText(controls[i]);
        if (auto* label = qobject_cast<QLabel*>(widgets[i]);
            label != nullptr && KindOf(dialogTemplate.controls[i]) == SS_ICON) {
            // An icon control shows its icon at the icon's own size.
            const char* name = dialogTemplate.controls[i].text;
            if (name != nullptr && name[0] == '#') {
                SendMessage(
                    controls[i], STM_SETICON,
                    reinterpret_cast<WPARAM>(LoadIcon(dialogRecord->instance, std::atoi(name + 1))),
                    0);
            }
            label->resize(32, 32);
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
    // The tab order is the template order.
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (widget->focusPolicy() == Qt::StrongFocus) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }

    // Without an owner (or with DS_ABSALIGN) the template's position is in screen
    // coordinates, from the primary screen's corner.
    QPoint origin = GlobalFromScreen(0, 0);
    QWidget* ownerWidget = WidgetOf(owner);
    if (ownerWidget != nullptr && (dialogTemplate.style & DS_ABSALIGN) == 0) {
        origin = ownerWidget->mapToGlobal(QPoint(0, 0));
    }
    host->move(origin + QPoint(units.X(dialogTemplate.x), units.Y(dialogTemplate.y)));
    host->resize(units.X(dialogTemplate.cx), units.Y(dialogTemplate.cy));
    if (dialogRecord != nullptr) {
        dialogRecord->clientWidth = int16_t(ToDevice(host->width()));
        dialogRecord->clientHeight = int16_t(ToDevice(host->height()));
    }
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
    if (AnswerKey(event, true)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event); // not QDialog's: Enter and Escape are the dialog manager's
}

namespace {

// The key as the dialog manager sees it: Enter, Escape, or the ANSI character typed
// (Ctrl with a letter is its control character, as the old desktop typed it).
DialogKey DialogKeyOf(const QKeyEvent* event) {
    int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return {DialogKey::Kind::Enter, 0, false};
    }
    if (key == Qt::Key_Escape) {
        return {DialogKey::Kind::Escape, 0, false};
    }
    Qt::KeyboardModifiers modifiers = event->modifiers();
    DialogKey typed{DialogKey::Kind::Character, 0, modifiers.testFlag(Qt::AltModifier)};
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

// The dialog's controls in template order, as the dialog manager sees them.
std::vector<NavigationControl> DescribeControls(HWND dialog, std::vector<HWND>* handles) {
    std::vector<NavigationControl> controls;
    ForEachWindowRecord([&](WindowRecord& record) {
        if (record.parent != dialog || record.destroying) {
            return;
        }
        ControlClass kind = record.className == "button" ? ControlClass::Button
                            : record.className == "edit" ? ControlClass::Edit
                                                         : ControlClass::Static;
        QWidget* widget = WidgetOf(record.handle);
        bool visible = record.visible && widget != nullptr && !widget->isHidden();
        controls.push_back({kind, record.style, record.title, record.id, visible,
                            IsWindowEnabled(record.handle) != 0});
        handles->push_back(record.handle);
    });
    return controls;
}

} // namespace

bool DialogHost::AnswerKey(const QKeyEvent* event, bool act) {
    std::vector<HWND> handles;
    std::vector<NavigationControl> controls = DescribeControls(dialog_, &handles);
    HWND focus = GetFocus();
    auto focused = std::find(handles.begin(), handles.end(), focus);
    int focusIndex = focused != handles.end() ? int(focused - handles.begin()) : -1;
    DialogKey key = DialogKeyOf(event);
    LRESULT defaultAnswer =
        key.kind == DialogKey::Kind::Enter ? SendMessage(dialog_, DM_GETDEFID, 0, 0) : 0;
    DialogKeyAnswer answer = AnswerDialogKey(controls, focusIndex, defaultAnswer, key);
    using Action = DialogKeyAnswer::Action;
    if (answer.action == Action::Pass || !act) {
        return answer.action != Action::Pass;
    }
    HWND control = answer.control >= 0 ? handles[size_t(answer.control)] : nullptr;
    switch (answer.action) {
    case Action::Command:
        SendMessage(dialog_, WM_COMMAND, WORD(answer.id),
                    LPARAM(MAKELONG(WORD(reinterpret_cast<uintptr_t>(control)), BN_CLICKED)));
        break;
    case Action::Beep:
        MessageBeep(0);
        break;
    case Action::Press:
        // As a click: the button takes the focus, then reports to the dialog.
        SetFocus(control);
        if (auto* button = qobject_cast<QAbstractButton*>(WidgetOf(control))) {
            button->click();
        }
        break;
    case Action::Focus:
        // Reached by the keyboard, an edit field selects its text.
        if (QWidget* widget = WidgetOf(control)) {
            widget->setFocus(Qt::ShortcutFocusReason);
        }
        break;
    case Action::Pass:
    case Action::Nothing:
        break;
    }
    return true;
}

void ApplyModalFrame(QWidget* window) {
    Qt::WindowFlags flags = window->windowFlags();
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    window->setWindowFlags(flags | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(window->size());
}

void DialogHost::closeEvent(QCloseEvent* event) {
    event->ignore();
    WindowRecord* record = FindWindowRecord(dialog_);
    // With Close greyed in its system menu, the dialog cannot be closed from outside.
    if (record != nullptr && !record->closeGrayed) {
        SendMessage(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

// ---- procedures ----

namespace {

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(dialog);
    if (record == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE: {
        // A close request is the Cancel command, unless Cancel is there and disabled.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel != nullptr && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
        } else {
            PostMessage(dialog, WM_COMMAND, IDCANCEL,
                        LPARAM(MAKELONG(WORD(reinterpret_cast<uintptr_t>(cancel)), BN_CLICKED)));
        }
        return 0;
    }
    case DM_GETDEFID:
        return record->defaultId != 0 ? LRESULT(MAKELONG(WORD(record->defaultId), DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
        int16_t id = int16_t(WORD(wParam));
        if (HWND old = GetDlgItem(dialog, record->defaultId)) {
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, 1);
        }
        record->defaultId = id;
        if (HWND button = GetDlgItem(dialog, id)) {
            SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
        }
        return 1;
    }
    case WM_NEXTDLGCTL: {
        if (LOWORD(uint32_t(lParam)) != 0) {
            SetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        }
        if (auto* host = qobject_cast<DialogHost*>(WidgetOf(dialog))) {
            QWidget* focus = host->focusWidget();
            QWidget* next = focus == nullptr ? nullptr
                            : wParam == 0    ? focus->nextInFocusChain()
                                             : focus->previousInFocusChain();
            if (next != nullptr) {
                SetFocus(HandleOf(next));
            }
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

} // namespace

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(dialog);
    DLGPROC procedure = record != nullptr ? record->dialogProcedure : nullptr;
    BOOL answer = procedure != nullptr ? procedure(dialog, message, wParam, lParam) : 0;
    if (message == WM_INITDIALOG) {
        return answer;
    }
    if (answer != 0) {
        // A handled deactivation keeps the dialog's active look: the window's answer 0.
        return message == WM_NCACTIVATE && wParam == 0 ? 0 : answer;
    }
    return DefDlgProc(dialog, message, wParam, lParam);
}

namespace {

// What every control does with its text; answers false for other messages.
bool TextMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    WindowRecord* record = FindWindowRecord(control);
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(control));
    switch (message) {
    case WM_SETTEXT:
        record->title = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
        if (edit != nullptr) {
            // Setting a field's text reports a change, as typing does.
            edit->blockSignals(true);
            ApplyText(control);
            edit->blockSignals(false);
            NotifyDialog(control, EN_CHANGE);
        } else {
            ApplyText(control);
        }
        *answer = 1;
        return true;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (edit != nullptr) {
            record->title = ToAnsi(edit->text());
        }
        *answer = DefWindowProc(control, message, wParam, lParam);
        return true;
    default:
        return false;
    }
}

// The control messages overlap in number from one class to the next (BM_SETCHECK and
// EM_SETSEL share theirs), so each class has its own procedure.
LRESULT ButtonWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(control);
    QWidget* widget = WidgetOf(control);
    LRESULT answer = 0;
    if (record == nullptr || widget == nullptr) {
        return 0;
    }
    if (TextMessage(control, message, wParam, lParam, &answer)) {
        return answer;
    }
    auto* button = qobject_cast<QAbstractButton*>(widget);
    auto* box = qobject_cast<QCheckBox*>(widget);
    bool tristate = box != nullptr && box->isTristate();
    switch (message) {
    case BM_SETCHECK:
        if (tristate) {
            box->setCheckState(wParam == 2 ? Qt::PartiallyChecked
                               : wParam    ? Qt::Checked
                                           : Qt::Unchecked);
        } else if (button != nullptr) {
            button->setChecked(wParam != 0);
        }
        return 0;
    case BM_GETCHECK:
        if (tristate) {
            return box->checkState() == Qt::PartiallyChecked ? 2 : box->isChecked() ? 1 : 0;
        }
        return button != nullptr && button->isChecked() ? 1 : 0;
    case BM_SETSTYLE:
        if (auto* push = qobject_cast<QPushButton*>(widget)) {
            record->style = (record->style & ~DWORD(0x0F)) | (DWORD(wParam) & 0x0F);
            push->setDefault((wParam & 0x0F) == BS_DEFPUSHBUTTON);
        }
        return 0;
    default:
        return DefWindowProc(control, message, wParam, lParam);
    }
}

LRESULT EditWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(control));
    LRESULT answer = 0;
    if (edit == nullptr) {
        return 0;
    }
    if (TextMessage(control, message, wParam, lParam, &answer)) {
        return answer;
    }
    switch (message) {
    case EM_LIMITTEXT:
        // 0 lifts the limit to the most a field can hold.
        edit->setMaxLength(wParam == 0 ? 32767 : int(std::min<WPARAM>(wParam, 32767)));
        return 0;
    case EM_SETSEL: {
        int length = int(edit->text().size());
        int start = std::clamp<int>(int16_t(LOWORD(uint32_t(lParam))), 0, length);
        int end = int16_t(HIWORD(uint32_t(lParam)));
        end = end < 0 || end > length ? length : end;
        edit->setSelection(start, std::max(end - start, 0));
        return 0;
    }
    default:
        return DefWindowProc(control, message, wParam, lParam);
    }
}

LRESULT StaticWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* label = qobject_cast<QLabel*>(WidgetOf(control));
    LRESULT answer = 0;
    if (WidgetOf(control) == nullptr) {
        return 0;
    }
    if (TextMessage(control, message, wParam, lParam, &answer)) {
        return answer;
    }
    switch (message) {
    case STM_SETICON: {
        HICON previous = ControlIcons()[control];
        ControlIcons()[control] = reinterpret_cast<HICON>(wParam);
        if (label != nullptr) {
            label->setPixmap(IconPixmap(reinterpret_cast<HICON>(wParam)));
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON: {
        auto it = ControlIcons().find(control);
        return it != ControlIcons().end() ? reinterpret_cast<LRESULT>(it->second) : 0;
    }
    case WM_DESTROY:
        ControlIcons().erase(control);
        return 0;
    default:
        return DefWindowProc(control, message, wParam, lParam);
    }
}

} // namespace

WNDPROC ControlProcedure(ControlClass kind) {
    return kind == ControlClass::Button ? ButtonWindowProc
           : kind == ControlClass::Edit ? EditWindowProc
                                        : StaticWindowProc;
}
