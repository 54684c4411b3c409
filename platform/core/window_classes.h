// The window classes of the program, by name. Internal to the platform layer.
#pragma once

#include "platform/window.h"

#include <string>

struct WindowClass {
    std::string name;
    WNDCLASS attributes;
    ATOM atom = 0; // what RegisterClass answered: no other registered class has it
};

// Class names, and the names of registered messages, match without regard to the case
// of ASCII letters; every other byte matches only itself.
bool SameNameIgnoringCase(const std::string& a, const char* b);
// The class registered under that name, or null.
WindowClass* FindClass(const char* name);
