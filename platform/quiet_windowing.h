// For programs whose standard error holds only their own lines: the windowing system's
// notes about its environment (a runtime folder it does not like, a plug-in's
// limitations) are dropped, so that the tool's output holds only its own lines.
#pragma once

// From now on the windowing system's debug, information and warning messages are
// dropped; its critical and fatal errors still reach standard error. May be called
// before the application is started.
void QuietWindowingMessages();
