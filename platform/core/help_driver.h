// What the help engine asks of the driver that shows its window, and what the driver
// reports of that window. The engine decides which topic shows, with which title and
// page, and what the window's keys, links and buttons do; the driver only shows the page
// it is given. The driver installs its operations when it starts; while none is
// installed (the engine on its own, as in its tests) there is no window to show help in.
// Internal to the platform layer.
#pragma once

#include "platform/types.h"

#include <string>

// A page of the help window: texts in UTF-8.
struct HelpPage {
    std::string title; // the window's title
    std::string html;  // the page, simple HTML; a link "#name" leads to the topic so named
};

struct HelpDriver {
    // Shows the page in the help window, making the window where there is none: a window
    // that opens is placed beside the asking window's top-level window (or where the
    // windowing system puts it, without one), one that is open stays where it is and
    // comes to the top. False where there can be no window.
    bool (*show)(HWND asking, const HelpPage& page) = nullptr;
    // Hides the help window (there may be none).
    void (*hide)() = nullptr;
};

// Replaces the installed operations; an operation left null does nothing (and show
// answers false).
void InstallHelpDriver(const HelpDriver& driver);

// ---- the help window's input, as the driver reports it ----
// A link of the page followed: its name, without the "#".
void HelpLinkFollowed(const char* name);
// The window's contents button.
void HelpContentsAsked();
// The window's close button, the windowing system's close, or the window's end.
void HelpCloseAsked();
// A key pressed in the window (a virtual-key code): true when the engine took it.
bool HelpKeyPressed(WPARAM virtualKey);
