// The help text: topics with their context numbers and keywords, which the help
// engine shows in its window (by context number, by keyword, or the index topic first).
#pragma once

#include "platform/resource_tables.h"

extern const HelpTopic kHelpTopics[];
extern const int kHelpTopicCount;
