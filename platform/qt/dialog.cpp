// The native windows of modal dialogs and message boxes (which the dialog manager builds
// as dialogs of their own), made as the dialog manager (platform/core/modal_windows.cpp)
// opens them, the measures it lays message boxes out by, and the beep.

#include "platform/dialog.h"

#include "platform/core/dialog_driver.h"
#include "platform/core/window_system.h"
#include "platform/dialog_template.h"
#include "platform/hook.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/covering_window.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/dialog_style.h"
#include "platform/qt/drawn_frame.h"
#include "platform/qt/drawn_windows.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"
#include "platform/qt/x11_lock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Marks a dialog over a top-most owner (one that is, or is owned through any chain by, a
// WS_EX_TOPMOST window: the window manager's rule) as top-most too, and ties it to its
// owner for the windowing system.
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
    DrawWhereQtCannot(host);
    return firstTabStop;
}

// The dialog units of a template's font, and a text's size in it as a static control
// wraps it: what the dialog manager lays a message box out by.
DialogUnits TemplateFontUnits(const DialogTemplate& dialogTemplate) {
    EnsureApplication();
    return UnitsOfFont(DialogFont(dialogTemplate));
}

TextExtent MeasureText(const DialogTemplate& dialogTemplate, const char* text, int wrapWidth) {
    EnsureApplication();
    const QFontMetrics metrics(DialogFont(dialogTemplate));
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, std::max(1, wrapWidth), INT16_MAX),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FromAnsi(text));
    return TextExtent{bounds.width(), bounds.height()};
}

// Whether the screen shows dialogs (Qt paints them, or the layer draws them where Qt
// cannot); where it does not, says so once.
bool DrawsModal() {
    if (WindowsShowable()) {
        return true;
    }
    static bool said = false;
    if (!said) {
        said = true;
        const QScreen* screen = QGuiApplication::primaryScreen();
        std::fprintf(stderr, "a display of %d bits a pixel shows no dialogs: none is opened\n",
                     screen != nullptr ? screen->depth() : 0);
    }
    return false;
}

} // namespace

void AddModalWindows(DialogDriver& driver) {
    driver.prepareModal = &EnsureApplication;
    driver.drawsModal = &DrawsModal;
    driver.makeDialog = &MakeDialogWidget;
    driver.fontUnits = &TemplateFontUnits;
    driver.measureText = &MeasureText;
}

void MessageBeep(UINT) {
    EnsureApplication();
    QApplication::beep();
}
