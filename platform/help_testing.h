// The help engine as tests see it: what the help window shows, and a help engine that
// cannot start. The system's own code never includes this.
#pragma once

#include <string>

namespace HelpTesting {

// The index in the help text of the topic that the help window shows, or -1 when the
// window is closed.
int ShownTopic();
// The plain text of the window's page (empty when closed).
std::string ShownText();
// From now on WinHelp answers 0 and shows nothing (true), or works again (false).
void SetUnavailable(bool unavailable);
// Closes the help window, as HELP_QUIT does.
void Close();

} // namespace HelpTesting
