// The program's resources as the platform serves them: the string table (LoadString),
// the dialog templates (FindDialogTemplate), icon 100 and the help text, and the
// program's facts by which the platform names what is the program's (its help file, its
// folder, its lock, itself). The resources are data of the program, not of the platform:
// the program hands its tables over when it starts, and until then the platform holds
// none (no strings, templates, icon, help topics or facts).
#pragma once

#include "platform/dialog_template.h"

#include <cstddef>
#include <cstdint>

// One row of the string table; texts are ANSI bytes.
struct StringResource {
    unsigned id;
    const char* text;
};

// An icon as rows of palette digits.
struct IconResource {
    int width;
    int height;
    const char* const* rows; // height rows of width characters: '0'-'f' or '.'
};

// The colour index of a row's character: 0 to 15 for a digit, -1 for "." (transparent).
constexpr int IconDigitIndex(char digit) {
    return digit >= '0' && digit <= '9'   ? digit - '0'
           : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                          : -1;
}

// A topic of the help text, which the help engine shows in its window (by context
// number, by keyword, or the index).
struct HelpTopic {
    int context;          // 0 when the topic has no context number
    const char* name;     // the topic's name, which links in the bodies use as "#name"
    const char* keywords; // keywords separated by ';', matched without regard to case
    const char* title;
    const char* body; // simple HTML
};

// The index topic, the contents page shown for the index request, is the first.
constexpr int kHelpIndexTopic = 0;

// The names that are the program's, which the platform uses but does not choose. Each is
// the empty text until the program hands its own over: the platform then knows no help
// file, keeps no folder or lock of the program's, and begins its lines with no name.
// Never null.
struct ProgramFacts {
    const char* helpFile = "";   // the help file that WinHelp shows, matched without regard to case
    const char* helpTitle = "";  // the help window's title, before the topic's own
    const char* folderName = ""; // the program's folder in the user's configuration directory
    const char* lockName = "";   // the saver's lock file, before the display's part and ".lock"
    const char* programName =
        ""; // the executable, which begins the platform's lines on standard error
    // The installed desktop entry, without ".desktop", by which the desktop knows the
    // windows' program, name and icon (a Wayland compositor only so).
    const char* desktopEntry = "";
};

struct ProgramResourceTables {
    const StringResource* strings = nullptr;
    size_t stringCount = 0;
    const DialogTemplate* const* dialogs = nullptr;
    size_t dialogCount = 0;
    const IconResource* icon = nullptr;    // icon 100, the window class icon
    const uint32_t* iconPalette = nullptr; // its 16 colours as 0xAARRGGBB
    const HelpTopic* helpTopics = nullptr;
    int helpTopicCount = 0;
    ProgramFacts facts;
};

// Hands the program's tables to the platform; they must live as long as the program.
void SetProgramResources(const ProgramResourceTables& tables);
// The tables handed over, or empty ones.
const ProgramResourceTables& ProgramResources();
