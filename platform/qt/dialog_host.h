// The widget of a dialog, and the building of one from its template: each control is
// a child window with its own record and number, placed at its template position.
#pragma once

#include "platform/core/dialog_driver.h"
#include "platform/dialog_template.h"
#include "platform/qt/dialog_style.h"
#include "platform/types.h"

#include <QDialog>

class DialogHost : public QDialog {
    Q_OBJECT
  public:
    explicit DialogHost(HWND dialog);
    HWND Handle() const { return dialog_; }

    // Watches the keys of the dialog's controls, so that the dialog manager sees Enter,
    // Escape and mnemonics before the focused control does.
    void WatchKeysOf(QWidget* control);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Carries out what the dialog manager makes of the key; false when it leaves the
    // key to the focused control. `act` false only asks.
    bool AnswerKey(const QKeyEvent* event, bool act);

    HWND dialog_;
};

// A modal frame: fixed at its present size (the program may still move and size it),
// with no Minimise or Maximise in its title bar or window menu.
void ApplyModalFrame(QWidget* window);

// The font of a dialog of the template; one that names neither a face nor a size (a
// message box) has the desktop's own.
QFont DialogFont(const DialogTemplate& dialogTemplate);

// Has the dialog manager build the template's controls and makes their widgets inside
// the dialog's widget, sizes the dialog and places it (relative to the owner's client
// area unless DS_ABSALIGN). Answers the first control with a tab stop, or null.
HWND BuildDialog(const DialogTemplate& dialogTemplate, HWND dialog, DialogHost* host, HWND owner);

// The native parts of opening modal dialogs and message boxes, for the driver below.
void AddModalWindows(struct DialogDriver& driver);

// Hands the dialog manager the driver's part of its work (platform/core/dialog_driver.h).
void InstallQtDialogDriver();
