// The user's own folders, as the profile and the saver's lock find them.
#pragma once

#include <string>

// The folder that the environment variable names when it is an absolute path, else empty
// (a relative one is ignored, as the desktop's conventions say).
std::string FolderFromEnvironment(const char* name);

// $HOME when it is an absolute path, else the home folder that the password database
// gives the user; empty when neither names one.
std::string HomeFolder();

// The user's configuration directory: $XDG_CONFIG_HOME when it is an absolute path (a
// relative one is ignored, as the convention says), else the home folder's ".config";
// empty when there is no home folder.
std::string ConfigFolder();

// The program's own folder in it, named by the program's facts, which holds the profile
// (and the saver's lock file where there is no runtime folder); empty when there is no
// configuration directory or no such name.
std::string ProgramConfigFolder();
