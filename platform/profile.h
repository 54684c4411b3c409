// The profile file: a text file of "[section]" lines and "key=value" lines, read and
// written entry by entry. Section and key names match without regard to case; texts are
// ANSI bytes.
//
// A file name without a folder ("control.ini") names the file of that name in the
// folder "plimora" of the user's configuration directory ($XDG_CONFIG_HOME, by default
// ~/.config); a name with a folder is taken as the path it is.
#pragma once

#include "platform/types.h"

#include <string>

// The entry's value as a 16-bit number, or `defaultValue` (its low 16 bits) when the
// file, the section or the entry is absent, when the entry's value is empty, or when
// the file cannot be read. A value is read as a number thus: blanks and tabs at the
// start are skipped, an optional "-" or "+" follows, then the decimal digits up to the
// first character that is not one; the number, negated after a "-", is taken modulo
// 65536, and a value without digits gives 0. So "65535" gives 65535, " 12x" 12,
// "-1" 65535, "70000" 4464 and "abc" 0.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);

// Copies at most size - 1 bytes of the entry's value and a terminator into the buffer,
// or of `defaultText` when the entry is absent or the file cannot be read; returns the
// number of bytes copied, terminator not counted.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                            char* buffer, int size, const char* file);

// Replaces the value of the first entry whose key matches, or adds the entry at the end
// of its section, or adds the section at the end of the file; creates the file (and the
// profile folder) when needed. Every other byte of the file is kept. Returns 1 when the
// entry is written, 0 when the file is left as it was (it cannot be read or written, or
// the section, key or text cannot be held by a line: a line break in any of them, an
// "=" in the key, a "]" in the section, an empty key or section).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* text,
                               const char* file);

// One entry of a group that is written at once.
struct ProfileEntry {
    const char* section;
    const char* key;
    const char* text;
};

// Writes the entries, in their order, as one replacement of the file, each as
// WritePrivateProfileString would: afterwards the file holds every one of them, or it is
// as it was. Returns 1 when they are written; 0 when the file is left as it was, with the
// reason in *reason when `reason` is not null (the system's text for the error, such as
// "Permission denied", "No space left on device" or "Is a directory"). With `ownerOnly`
// the file is afterwards readable and writable by its owner alone, whatever rights it had:
// what a file that holds a password must be.
BOOL WritePrivateProfileEntries(const ProfileEntry* entries, int count, const char* file,
                                std::string* reason, bool ownerOnly = false);

// Why the file cannot be read, or the empty text when it can, or when there is no file
// (nor the folder it would be in): what the reads then take as empty, though the file
// exists, such as one without the right to read it or a folder in its place.
std::string ProfileReadProblem(const char* file);

// What the file at `path` is as a profile, for a program that is handed one: the path is
// taken as it stands (never looked up in the configuration folder, nor sent elsewhere by
// SetProfileFileOverride), links followed. A profile is a regular file of text in the
// forms above, lines of "[section]", "key=value", comments (";" or "#") and blank lines;
// one of nothing, or of comments and blank lines only, is a profile with every entry
// absent.
enum class ProfileFileKind {
    Profile,
    Unreadable,        // not there, or not to be read: the system's text for why in *reason
    Folder,            // a folder in its place
    NotRegularFile,    // a pipe, a device, a socket
    NotText,           // it holds a zero byte, which no line of a profile can
    NothingOfAProfile, // text without one "[section]" or "key=value" line
};
ProfileFileKind ExamineProfileFile(const char* path, std::string* reason);

// The path of the file that the name refers to, for messages; empty when there is none.
std::string ProfileFilePath(const char* file);

// The layer's own setting, for tools and tests: while `path` is set, every profile file
// name refers to that one file. Null goes back to the names' own files.
void SetProfileFileOverride(const char* path);
