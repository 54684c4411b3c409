// For tests: where the saver's lock lives in the present environment.
#pragma once

#include <string>

// The lock file that ClaimSaverInstance takes for this user and display: in the runtime
// folder, else the profile's folder, named by the program's lock name for the display
// (NAME-%3A1.lock on DISPLAY=:1, NAME.lock with no display named, NAME the lock's name);
// empty when there is no folder for it at all.
std::string SaverLockFile();
