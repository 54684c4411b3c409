// Whether a file named on the command line can be a profile: one that exists and can be
// read, is a regular file (links followed), and holds text of the profile's forms. A
// profile is a text file of "[section]" lines, "key=value" entries, comments (";" or
// "#") and blank lines, in LF or CR LF lines, perhaps after a UTF-8 byte order mark; its
// values are ANSI bytes, never a zero byte, since no entry line can hold one. So a file
// with a zero byte is not text, and a file with text but no section and no entry line (a
// note, a picture's name typed in the wrong place) holds nothing of a profile. An empty
// file, or one of comments and blank lines only, is a profile without entries: every
// setting at its default.
#pragma once

#include <string>

// Empty when `path` can be read as a profile; otherwise why not, in a few words.
std::string ProfileProblem(const std::string& path);
