// Registered messages: a number per name, the same for every caller of the process.

#include "platform/window.h"

#include "platform/core/window_classes.h"

#include <string>
#include <vector>

UINT RegisterWindowMessage(const char* name) {
    static std::vector<std::string> names;
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (SameNameIgnoringCase(names[i], name)) {
            return UINT(0xC000 + i);
        }
    }
    if (names.size() >= 0x4000) {
        return 0; // the range of registered numbers is used up
    }
    names.emplace_back(name);
    return UINT(0xC000 + names.size() - 1);
}
