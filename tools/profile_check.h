// Whether a file named on the command line can be a profile, in the words of the tool's
// error line: the platform reads the file as the profile engine does (ExamineProfileFile
// in platform/profile.h) and this names what it found.
#pragma once

#include <string>

// Empty when `path` can be read as a profile; otherwise why not, in a few words.
std::string ProfileProblem(const std::string& path);
