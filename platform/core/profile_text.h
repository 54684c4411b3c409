// The profile file's text, parsed and edited in memory: what the profile operations do
// between reading the file and writing it back. Internal to the platform layer.
//
// The form, as users' editors and other programs write it:
//   - lines end in LF or CR LF; a file may lack the last line's ending; a UTF-8 byte
//     order mark before the first line is no part of it;
//   - a line whose first non-blank byte is "[" starts a section; its name is what lies
//     between the "[" and the first "]" (or the end of the line), blanks trimmed;
//   - a line whose first non-blank byte is ";" or "#" is a comment;
//   - any other line with an "=" is an entry: its key is what comes before the first
//     "=", its value what follows, both with blanks (spaces and tabs) trimmed; a value
//     enclosed in one pair of matching double or single quotes is read without them;
//   - entries before the first section belong to none; sections of the same name count
//     as one, and of two entries with the same key the first counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a text holds of the profile's forms, its lines read as above.
enum class ProfileTextKind {
    Entries, // at least one section or entry line
    Notes,   // nothing, or blank lines and comments only: a profile with every entry absent
    NotText, // a zero byte, which no line of a profile can hold
    Other,   // text, but not one section or entry line: nothing of a profile
};
ProfileTextKind KindOfProfileText(std::string_view content);

// The value of the entry, quotes removed, or nothing when the entry is absent.
std::optional<std::string_view> FindProfileEntry(std::string_view content, std::string_view section,
                                                 std::string_view key);

// True when two section names, or two keys, name the same thing: equal once blanks are
// trimmed, without regard to case by the ANSI set's capitals.
bool SameProfileName(std::string_view a, std::string_view b);

// True when the names and the value can be written as one entry line that reads back as
// they are: no line breaks or zero bytes, no "=" in the key and no "]" in the section,
// neither name empty once trimmed and neither starting a section or a comment line.
bool CanWriteProfileEntry(std::string_view section, std::string_view key, std::string_view value);

// The content with the entry set to `value`: the first matching entry's value replaced
// (its key's spelling kept), or the entry added at the end of its section, or the section
// added at the end. Every other byte stays as it was; added lines take the line ending
// of the file's first line. The names and the value must pass CanWriteProfileEntry.
std::string SetProfileEntry(std::string_view content, std::string_view section,
                            std::string_view key, std::string_view value);
