// dialog-pictures: writes pictures of the configuration dialog and of its palette and
// spinning-rate dialogs, as they open with the profile given, into a folder:
//   dialog-pictures PROFILE FOLDER
// The dialogs are the program's own, run by their own procedures; each is pictured a
// moment after it has opened and then closed without storing anything.

#include "dialogs/configure_dialog.h"
#include "dialogs/palette_dialog.h"
#include "dialogs/speed_dialog.h"
#include "platform/app.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/timer.h"
#include "platform/window_picture.h"
#include "resources/resource_tables.h"
#include "resources/tresk.h"
#include "settings/profile_store.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"

#include <cstdio>
#include <string>

namespace {

struct PictureRow {
    unsigned templateId;
    DLGPROC procedure;
    const char* file;
};

const PictureRow Pictures[] = {
    {IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG, "configuration.png"},
    {IDD_PALETTE, PALETTEMSGPROC, "palette.png"},
    {IDD_SPEED, SPEEDMSGPROC, "spinning-rate.png"},
};

constexpr UINT PictureTimer = 1;
constexpr UINT PictureDelayMs = 300; // long enough for the dialog to be laid out and drawn

const PictureRow* current = nullptr;
std::string currentPath;
bool written = false;

// The dialog's own procedure, and a timer that takes the picture and closes it.
BOOL PictureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == PictureTimer) {
        KillTimer(dialog, PictureTimer);
        written = SaveWindowPicture(dialog, currentPath.c_str()) != 0;
        EndDialog(dialog, 0);
        return 1;
    }
    BOOL answer = current->procedure(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG)
        SetTimer(dialog, PictureTimer, PictureDelayMs, nullptr);
    return answer;
}

} // namespace

int main(int argc, char** argv) {
    SetProgramResources(ResourceTables());
    StartApplication(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dialog-pictures PROFILE FOLDER\n");
        return 2;
    }
    SetProfileFileOverride(argv[1]);
    LoadSectionName();
    LoadShellStrings();
    ReadAllSettings();
    int status = 0;
    for (const PictureRow& row : Pictures) {
        current = &row;
        currentPath = std::string(argv[2]) + "/" + row.file;
        written = false;
        DialogBox(InstanceHandle, WORD(row.templateId), nullptr, PictureProc);
        if (!written) {
            std::fprintf(stderr, "dialog-pictures: could not write %s\n", currentPath.c_str());
            status = 1;
        }
    }
    StopApplication();
    return status;
}
