// What showing and enabling a window do natively, as the window manager decides it for
// the driver: which shown windows come to the top activated, which look their state, and
// when a window that covers the screen takes the pointer or lets it go.
#include "platform/core/window_driver.h"
#include "platform/core/window_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Kind { Ordinary, Covering, Dialog, MessageBox, Control, ChildOfOrdinary };

HWND Make(Kind kind, HWND parent) {
    WindowRecord& record = NewWindowRecord();
    record.className = kind == Kind::Dialog       ? kDialogClass
                       : kind == Kind::MessageBox ? kMessageBoxClass
                       : kind == Kind::Control    ? "button"
                                                  : "saver";
    record.coversScreen = kind == Kind::Covering;
    if (kind == Kind::Control || kind == Kind::ChildOfOrdinary) {
        record.parent = parent;
    }
    return record.handle;
}

TEST(ShowAndEnable, WhatTheNativeWindowDoes) {
    using Pointer = EnableChange::Pointer;
    struct Case {
        const char* name;
        Kind kind;
        bool raised;
        bool looksIt;
        Pointer enabled, disabled;
    } cases[] = {
        {"an ordinary window is left to the windowing system", Kind::Ordinary, false, false,
         Pointer::Kept, Pointer::Kept},
        {"a covering window comes up and takes the pointer as enabled", Kind::Covering, true, false,
         Pointer::Grabbed, Pointer::Released},
        {"a dialog comes up, and keeps its look disabled", Kind::Dialog, true, false, Pointer::Kept,
         Pointer::Kept},
        {"a message box comes up", Kind::MessageBox, true, false, Pointer::Kept, Pointer::Kept},
        {"a control looks its state, raised by its dialog", Kind::Control, false, true,
         Pointer::Kept, Pointer::Kept},
        {"a child of an ordinary window looks it too", Kind::ChildOfOrdinary, false, true,
         Pointer::Kept, Pointer::Kept},
    };
    for (const Case& c : cases) {
        HWND parent = Make(Kind::Dialog, nullptr);
        HWND window = Make(c.kind, parent);
        EXPECT_EQ(RaisedAsShown(window), c.raised) << c.name;
        for (bool on : {true, false}) {
            const EnableChange change = EnableChangeOf(window, on);
            EXPECT_EQ(change.enabled, on) << c.name;
            EXPECT_EQ(change.looksIt, c.looksIt) << c.name;
            EXPECT_EQ(change.pointer, on ? c.enabled : c.disabled) << c.name;
        }
        DestroyWindowRecord(window);
        DestroyWindowRecord(parent);
    }
    // A handle that is no window: nothing raised, nothing looked, the pointer kept.
    EXPECT_FALSE(RaisedAsShown(nullptr));
    EXPECT_EQ(EnableChangeOf(nullptr, true).pointer, Pointer::Kept);
    EXPECT_FALSE(EnableChangeOf(nullptr, false).looksIt);
}

} // namespace
