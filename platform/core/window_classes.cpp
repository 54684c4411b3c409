// The class registry: RegisterClass, UnregisterClass and the look-up by name.

#include "platform/core/window_classes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

std::vector<WindowClass>& Classes() {
    static std::vector<WindowClass> classes;
    return classes;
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
    Classes().push_back({windowClass->lpszClassName, *windowClass});
    Classes().back().attributes.lpszClassName = nullptr; // the name is kept in `name`
    return ATOM(0xC000 + Classes().size());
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
