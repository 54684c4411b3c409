// The native windows of modal dialogs and message boxes, made as the dialog manager
// (platform/core/modal_windows.cpp) opens them, and the beep.

#include "platform/dialog.h"

#include "platform/core/dialog_driver.h"
#include "platform/core/window_system.h"
#include "platform/dialog_template.h"
#include "platform/hook.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/covering_window.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/drawn_frame.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"
#include "platform/qt/x11_lock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <cstdio>

namespace {

// Marks a dialog or message box over a top-most owner (one that is, or is owned through
// any chain by, a WS_EX_TOPMOST window: the window manager's rule) as top-most too, and
// ties it to its owner for the windowing system.
void PlaceAboveOwner(QWidget* widget, HWND owner) {
    if (IsTopMostWindow(owner)) {
        widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    QWidget* ownerWidget = WidgetOf(owner);
    widget->winId();
    if (ownerWidget != nullptr && widget->windowHandle() != nullptr) {
        ownerWidget->winId();
        widget->windowHandle()->setTransientParent(ownerWidget->windowHandle());
    }
    // Modal to its owner's chain only (the owner is disabled besides), so that windows
    // that belong to no dialog, such as the help window, stay usable meanwhile; or not
    // modal for Qt at all, where the window manager says so (over the saver's window).
    if (ModalForWindowingSystem(owner)) {
        widget->setWindowModality(Qt::WindowModal);
    } else {
        RefuseDisabledInput();
    }
}

// A message box opens centred over its owner, or over the primary screen where it has
// none. It lays itself out only as it is shown, so it is placed then, after its own
// show handling has given it its size and before the windowing system maps it. Left to
// Qt, a box whose owner is not yet on the screen (a dialog that warns as it opens) was
// placed by guessed window frames, a title bar and more off its owner's centre.
class CentredMessageBox : public QMessageBox {
  public:
    explicit CentredMessageBox(HWND owner) : owner_(owner) {}

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (event->spontaneous()) {
            return; // shown again by the windowing system: it stays where it is
        }
        QWidget* ownerWidget = WidgetOf(owner_);
        QRect over =
            ownerWidget != nullptr ? ownerWidget->frameGeometry() : PrimaryScreenGeometry();
        MoveFrameTo(this, CentredOver(over, FramedSize(this, ownerWidget)), ownerWidget);
    }

  private:
    HWND owner_;
};

// The standard buttons of Qt's message box that show the boxes' buttons.
struct MessageBoxRow {
    QMessageBox::StandardButton button;
    int id;
};

constexpr MessageBoxRow kButtonIds[] = {
    {QMessageBox::Ok, IDOK},       {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

// The icon bits of a message box's style.
constexpr UINT kIconMask = 0xF0;

QMessageBox::StandardButton ButtonOfId(int id) {
    for (const MessageBoxRow& row : kButtonIds) {
        if (row.id == id) {
            return row.button;
        }
    }
    return QMessageBox::NoButton;
}

int IdOfButton(QMessageBox::StandardButton button) {
    for (const MessageBoxRow& row : kButtonIds) {
        if (row.button == button) {
            return row.id;
        }
    }
    return IDCANCEL;
}

// The widget of a new dialog record, its controls built and the dialog placed.
HWND MakeDialogWidget(HWND dialog, const DialogTemplate& dialogTemplate, HWND owner) {
    FollowQtFocus();
    WindowFacts facts;
    ReadWindowFacts(dialog, &facts);
    auto* host = new DialogHost(dialog);
    SetNativeWindow(dialog, host);
    // Over the saver's lock, a dialog is past the window manager, which could otherwise
    // minimise, move or close it; the layer draws its caption and frame.
    const bool locked = PartOfLock(owner);
    if (locked) {
        host->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                             Qt::WindowStaysOnTopHint);
        // A compositor's lock shows nothing but its own surfaces: the dialog is drawn there,
        // and its disabled windows (the prompt under its notice) refuse their input in place
        // of Qt's modality.
        host->setAttribute(Qt::WA_DontShowOnScreen, WaylandLockOpen());
        if (WaylandLockOpen()) {
            RefuseDisabledInput();
        }
    } else {
        host->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint);
    }
    host->setWindowTitle(FromAnsi(facts.title));
    HWND firstTabStop = BuildDialog(dialogTemplate, dialog, host, owner);
    if (locked) {
        AddDrawnFrame(host, dialog, LockIcon(owner));
        // Qt's own menus (an edit field's, on a right-click or the menu key) would open
        // as windows outside the lock, which covers them: the lock's dialogs have none.
        for (QWidget* control : host->findChildren<QWidget*>()) {
            control->setContextMenuPolicy(Qt::NoContextMenu);
        }
    }
    ApplyModalFrame(host);
    PlaceAboveOwner(host, owner);
    return firstTabStop;
}

// The widget of a new message-box record: Qt's message box with the box's buttons.
void MakeMessageBoxWidget(HWND handle, const char* text) {
    WindowFacts facts;
    ReadWindowFacts(handle, &facts);
    const UINT style = UINT(facts.style);
    auto* box = new CentredMessageBox(facts.owner);
    SetNativeWindow(handle, box);
    TieWidget(box, handle);
    box->setWindowTitle(FromAnsi(facts.title));
    box->setText(FromAnsi(text));
    box->setTextFormat(Qt::PlainText);
    struct IconRow {
        UINT style;
        QMessageBox::Icon icon;
    };
    static constexpr IconRow kIcons[] = {
        {MB_ICONHAND, QMessageBox::Critical},
        {MB_ICONQUESTION, QMessageBox::Question},
        {MB_ICONEXCLAMATION, QMessageBox::Warning},
        {MB_ICONASTERISK, QMessageBox::Information},
    };
    for (const IconRow& row : kIcons) {
        if ((style & kIconMask) == row.style) {
            box->setIcon(row.icon);
        }
    }
    for (int id : MessageBoxButtons(style)) {
        box->addButton(ButtonOfId(id));
    }
    box->setDefaultButton(ButtonOfId(MessageBoxDefaultButton(style)));
    box->setEscapeButton(box->button(ButtonOfId(MessageBoxCloseAnswer(style))));
    QObject::connect(box, &QMessageBox::finished, box, [handle, box, style] {
        QAbstractButton* clicked = box->clickedButton();
        MessageBoxAnswered(handle, clicked != nullptr ? IdOfButton(box->standardButton(clicked))
                                                      : MessageBoxCloseAnswer(style));
    });
    ApplyModalFrame(box);
    PlaceAboveOwner(box, facts.owner);
}

// The least depth of a screen that Qt's widgets paint on: its backing stores hold pixels
// of 15 bits or more, never the codes of an 8-bit colour table, and a widget painted
// there (a field's cursor) brings the program down.
constexpr int kLeastWidgetDepth = 15;

// Whether the primary screen takes Qt's widgets; where it does not, says so once.
bool DrawsModal() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int depth = screen != nullptr ? screen->depth() : 0;
    if (screen == nullptr || depth >= kLeastWidgetDepth) {
        return true;
    }
    static bool said = false;
    if (!said) {
        said = true;
        std::fprintf(stderr, "a display of %d bits a pixel shows no dialogs: none is opened\n",
                     depth);
    }
    return false;
}

} // namespace

void AddModalWindows(DialogDriver& driver) {
    driver.prepareModal = &EnsureApplication;
    driver.drawsModal = &DrawsModal;
    driver.makeDialog = &MakeDialogWidget;
    driver.makeMessageBox = &MakeMessageBoxWidget;
}

void MessageBeep(UINT) {
    EnsureApplication();
    QApplication::beep();
}
