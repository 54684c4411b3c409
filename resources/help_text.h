// The help text: topics with their context numbers and keywords, which the help
// engine shows in its window (by context number, by keyword, or the index).
#pragma once

struct HelpTopic {
    int context;              // 0 when the topic has no context number
    const char* keywords;     // keywords separated by ';', matched without regard to case
    const char* title;
    const char* body;         // simple HTML
};

extern const HelpTopic kHelpTopics[];
extern const int kHelpTopicCount;
// The index topic: the contents page, shown for the index request.
constexpr int kHelpIndexTopic = 0;
