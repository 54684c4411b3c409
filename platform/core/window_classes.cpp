// The class registry: RegisterClass, UnregisterClass and the look-up by name.

#include "platform/core/window_classes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Class atoms lie in the same range as registered messages.
constexpr unsigned kFirstClassAtom = 0xC001;
constexpr unsigned kLastClassAtom = 0xFFFF;

std::vector<WindowClass>& Classes() {
    static std::vector<WindowClass> classes;
    return classes;
}

// The lowest atom that no registered class has (an unregistered class's is free again),
// or 0 when every one is taken.
ATOM FreeAtom() {
    std::vector<bool> taken(kLastClassAtom - kFirstClassAtom + 1, false);
    for (const WindowClass& c : Classes()) {
        taken[c.atom - kFirstClassAtom] = true;
    }
    auto free = std::find(taken.begin(), taken.end(), false);
    return free == taken.end() ? 0 : ATOM(kFirstClassAtom + (free - taken.begin()));
}

} // namespace

bool SameNameIgnoringCase(const std::string& a, const char* b) {
    if (b == nullptr || a.size() != std::strlen(b)) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 128 && y < 128 && std::tolower(x) == std::tolower(y))) {
            return false;
        }
    }
    return true;
}

WindowClass* FindClass(const char* name) {
    for (WindowClass& c : Classes()) {
        if (SameNameIgnoringCase(c.name, name)) {
            return &c;
        }
    }
    return nullptr;
}

ATOM RegisterClass(const WNDCLASS* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpszClassName[0] == '\0' || windowClass->lpfnWndProc == nullptr ||
        FindClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    const ATOM atom = FreeAtom();
    if (atom == 0) {
        return 0;
    }
    Classes().push_back({windowClass->lpszClassName, *windowClass, atom});
    Classes().back().attributes.lpszClassName = nullptr; // the name is kept in `name`
    return atom;
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    auto& classes = Classes();
    auto it = std::find_if(classes.begin(), classes.end(), [&](const WindowClass& c) {
        return SameNameIgnoringCase(c.name, className);
    });
    if (it == classes.end()) {
        return 0;
    }
    classes.erase(it);
    return 1;
}
