// Frames on an X window whose visual has a writable colour table of 256 entries (8-bit
// PseudoColor): the table is one of the saver's own, made for the window and installed
// while the saver draws into it, its entry k the colour of code k, so that the codes go
// to the screen as they are and a palette step is a store of the entries it changed.
// Plain Xlib: no Qt here.
#pragma once

#include "platform/core/display_driver.h"

#include <cstdint>
#include <vector>

#include <X11/Xlib.h>

struct X11ColourTable {
    Colormap colormap = 0; // the saver's own; 0 where there is none
    Window window = 0;
    Colormap former = 0;        // the window's table before, given back at the end
    bool keepInstalled = false; // installed again whenever another table takes its place
    StoredColours stored;
    uint64_t storedGeneration = 0; // the display's colours last looked at
    uint64_t codesGeneration = 0;  // the surface's codes that the image holds
    bool codesKnown = false;       // the image holds the codes of codesGeneration
    std::vector<RowRun> runs;      // the rows that the last copy changed
};

// Makes the table of the saver's own for the window's visual, every entry writable, gives
// it to the window and installs it; `keepInstalled` installs it again whenever another
// program's table takes its place (saver mode: the window covers the screen). False where
// the display refuses it.
bool OpenColourTable(X11ColourTable& table, Display* display, Window window, Visual* visual,
                     Colormap former, bool keepInstalled);
// The table of the saver's own that is kept installed over the screen (saver mode), or 0
// where none is open: every window on the screen shows through it meanwhile.
Colormap CoveringColourTable();
// Gives the window its former table back and frees the saver's own, which uninstalls it.
void CloseColourTable(X11ColourTable& table, Display* display);
// The events that the window's table asks for (ColormapChangeMask), or none.
long ColourTableEvents(const X11ColourTable& table);
// Takes the event if it is about the window's colour table: installs the saver's own
// again where another took its place and it is to be kept.
bool TakeColourTableEvent(X11ColourTable& table, Display* display, const XEvent& event);

// Stores the entries of the display's colours that changed since the table last took
// them; returns how many bytes the store sent (none when no colour changed).
uint64_t StoreChangedColours(X11ColourTable& table, Display* display);
// Copies the codes of the surface's rows changed since the image last took them (all of
// them into an image new to it) into the image, which is of the surface's size and 8 bits
// a pixel; `table.runs` then holds those rows.
void CopyChangedCodes(X11ColourTable& table, const EmulatedSurface& surface, XImage* image);
// The image holds no codes of the surface any longer (it is new).
void ForgetCodes(X11ColourTable& table);
