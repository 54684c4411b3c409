// The locker on an X server: a small process with no toolkit that covers every monitor
// in black, holds the keyboard and the pointer, holds the single-saver lock, starts the
// drawing (the toolkit's process) inside its cover, passes it the input, checks every
// password itself, and starts the drawing again when it dies or stops answering. Only
// the right password (or, with protection off, the end of the show) ends it.
#pragma once

#include <string>
#include <vector>

// What the program (quenva) hands the locker on its command line: its names and texts,
// which the locker has no resources of its own to read, and the drawing's command line.
struct LockerNames {
    std::string folder;        // the program's folder in the configuration directory
    std::string lockName;      // the single-saver lock's name
    std::string program;       // the name that begins the lines on standard error
    std::string profileFile;   // the profile, as the profile engine names it
    std::string sharedSection; // the section of the shared screen-saver password
    std::string passwordKey;   // its key
    std::string protectedKey;  // the protection flag's key, in the saver's section
    std::string section;       // the saver's own section
    std::string caption;       // the prompt's and the notice's caption
    std::string promptText;    // the prompt's text
    std::string label;         // the field's label
    std::string wrongText;     // the wrong-password notice's text
    // A start that returns once the screen is locked ("-f"): the descriptor, as text, of
    // the pipe on which the locker writes one byte once the cover and the grabs hold;
    // empty where nobody waits.
    std::string lockedReport;
};

struct LockerCommand {
    LockerNames names;
    std::vector<std::string> drawing; // the drawing's program and its arguments
};

// Reads "name=value" words up to "--" and the drawing's command line after it; false,
// with the reason in `why`, for a line that is not one.
bool ReadLockerCommand(const std::vector<std::string>& words, LockerCommand* command,
                       std::string* why);
// The words that ReadLockerCommand reads back as `command`.
std::vector<std::string> LockerCommandWords(const LockerCommand& command);

// Runs the locker; its exit code.
int RunLocker(const LockerCommand& command);

// ---- the password, checked here ----

// Whether the protection flag is set, read anew.
bool ProtectionOn(const LockerNames& names);
// Whether the typed text (ANSI bytes) is the password that unlocks the saver, its own or
// the login password as the profile chooses; a wrong login password's delay in
// *delayMs. The longest text that the prompt takes in *longest.
bool PasswordIsRight(const LockerNames& names, const char* typed, unsigned* delayMs);
int LongestPassword(const LockerNames& names);
