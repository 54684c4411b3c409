// The temporary files of pictures being written, removed when an interrupt, a hang-up or
// a termination ends the run, which then still ends by that signal: an interrupted run
// leaves no partial file either.
#pragma once

#include <string>
#include <vector>

// Installs the handlers for the names given (empty names are skipped, at most three are
// kept). A signal that the caller has set to be ignored stays ignored.
void RemoveTemporariesOnInterrupt(const std::vector<std::string>& temporaries);
