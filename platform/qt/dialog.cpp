// Modal dialogs from templates, their items by number, message boxes.

#include "platform/dialog.h"

#include "platform/core/input_routing.h"
#include "platform/core/window_record.h"
#include "platform/dialog_template.h"
#include "platform/hook.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/covering_window.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/drawn_frame.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_lock.h"

#include <QApplication>
#include <QMessageBox>
#include <QShowEvent>
#include <QWindow>

#include <cstdio>

namespace {

// Marks a dialog or message box above a top-most owner as top-most too, and ties it to
// its owner for the windowing system.
void PlaceAboveOwner(QWidget* widget, HWND owner) {
    WindowRecord* ownerRecord = FindWindowRecord(owner);
    if (ownerRecord != nullptr && (ownerRecord->exStyle & WS_EX_TOPMOST) != 0) {
        widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    QWidget* ownerWidget = WidgetOf(owner);
    widget->winId();
    if (ownerWidget != nullptr && widget->windowHandle() != nullptr) {
        ownerWidget->winId();
        widget->windowHandle()->setTransientParent(ownerWidget->windowHandle());
    }
    // Modal to its owner's chain only (the owner is disabled besides), so that windows
    // that belong to no dialog, such as the help window, stay usable meanwhile. Over the
    // saver's window nothing of Qt's is modal: the keys reach the saver window (held by
    // the lock, or typed on its surface before the compositor moves the keyboard to the
    // dialog), which Qt would block, and the queue routes them to the dialog's focus.
    if (OwnedByCoveringWindow(owner)) {
        RefuseDisabledInput();
    } else {
        widget->setWindowModality(Qt::WindowModal);
    }
}

// Disables the owner for the time of a modal window, if it was enabled; answers
// whether it did, so that the owner is enabled again exactly then.
bool DisableOwner(HWND owner) {
    if (owner == nullptr || !IsWindowEnabled(owner)) {
        return false;
    }
    EnableWindow(owner, 0);
    return true;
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

} // namespace

int DialogBox(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC procedure) {
    return DialogBoxIndirect(instance, FindDialogTemplate(templateId), owner, procedure);
}

int DialogBoxIndirect(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                      DLGPROC procedure) {
    EnsureApplication();
    FollowQtFocus();
    if (dialogTemplate == nullptr) {
        return -1;
    }
    owner = TopLevelOf(owner);

    HWND dialog = NewDialogRecord(instance, *dialogTemplate, owner, procedure);
    WindowRecord& record = *FindWindowRecord(dialog);
    RaiseZOrder(record);
    auto* host = new DialogHost(dialog);
    record.host = host;
    // Over the saver's lock, a dialog is past the window manager, which could otherwise
    // minimise, move or close it; the layer draws its caption and frame.
    const bool locked = PartOfLock(owner);
    if (locked) {
        host->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                             Qt::WindowStaysOnTopHint);
    } else {
        host->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint);
    }
    host->setWindowTitle(FromAnsi(record.title));
    HWND firstTabStop = BuildDialog(*dialogTemplate, dialog, host, owner);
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

    if (!InitDialog(dialog, firstTabStop)) {
        return -1; // the procedure destroyed its dialog while it opened
    }
    WindowRecord* live = FindWindowRecord(dialog);
    bool ownerDisabled = false;
    if (!live->modalEnded) {
        ownerDisabled = DisableOwner(owner);
        if ((live = FindWindowRecord(dialog)) != nullptr) {
            live->visible = true;
            RaiseZOrder(*live);
            SetActiveTopLevel(dialog); // the keys taken from now on are the dialog's
            host->show();
            host->raise();
            host->activateWindow();
            ApplyPendingFocus(dialog);
            RunModalLoop(dialog, MSGF_DIALOGBOX);
        }
    }
    int result = DialogResult(dialog);
    // The owner is enabled before the dialog goes, so that it can take the activation.
    if (ownerDisabled) {
        EnableWindow(owner, 1);
    }
    DestroyWindow(dialog);
    ActivateWindowOf(owner);
    return result;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    EnsureApplication();
    owner = TopLevelOf(owner);
    WindowRecord& record = NewWindowRecord();
    HWND handle = record.handle;
    record.procedure = MessageBoxWindowProc;
    record.className = kMessageBoxClass;
    record.title = caption != nullptr ? caption : "Error";
    record.style = style; // the box's own style, for the answer to a close request
    record.owner = owner;
    record.visible = true;
    RaiseZOrder(record);

    auto* box = new CentredMessageBox(owner);
    record.host = box;
    TieWidget(box, handle);
    box->setWindowTitle(FromAnsi(record.title));
    box->setText(FromAnsi(text != nullptr ? text : ""));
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
        if ((style & 0xF0) == row.style) {
            box->setIcon(row.icon);
        }
    }
    for (int id : MessageBoxButtons(style)) {
        box->addButton(ButtonOfId(id));
    }
    box->setDefaultButton(ButtonOfId(MessageBoxDefaultButton(style)));
    box->setEscapeButton(box->button(ButtonOfId(MessageBoxCloseAnswer(style))));
    QObject::connect(box, &QMessageBox::finished, box, [handle, box, style] {
        WindowRecord* r = FindWindowRecord(handle);
        if (r == nullptr || r->modalEnded) {
            return;
        }
        QAbstractButton* clicked = box->clickedButton();
        r->modalEnded = true;
        r->modalResult = clicked != nullptr ? IdOfButton(box->standardButton(clicked))
                                            : MessageBoxCloseAnswer(style);
    });
    ApplyModalFrame(box);
    PlaceAboveOwner(box, owner);
    bool ownerDisabled = DisableOwner(owner);
    box->show();
    box->raise();
    box->activateWindow();
    RunModalLoop(handle, MSGF_MESSAGEBOX);
    WindowRecord* live = FindWindowRecord(handle);
    int result =
        live != nullptr && live->modalEnded ? live->modalResult : MessageBoxCloseAnswer(style);
    if (ownerDisabled) {
        EnableWindow(owner, 1);
    }
    DestroyWindow(handle);
    ActivateWindowOf(owner);
    return result;
}

void MessageBeep(UINT) {
    EnsureApplication();
    QApplication::beep();
}
