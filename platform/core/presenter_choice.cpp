/*
 * Settles who presents in two steps: the environment's text becomes a setting, then the setting is
 * weighed against the context that could be made. A note is written only when a request cannot be
 * honoured; otherwise the caller's string stays untouched.
 */
#include "platform/core/presenter_choice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The match is exact, so "GPU" or an empty text ends as Auto with a note; `note` must then point
// to a string.
PresenterSetting PresenterSettingFromText(const char* text, std::string* note) {
    if (text == nullptr || std::strcmp(text, "auto") == 0)
        return PresenterSetting::Auto;
    if (std::strcmp(text, "gpu") == 0)
        return PresenterSetting::Gpu;
    if (std::strcmp(text, "cpu") == 0)
        return PresenterSetting::Cpu;
    *note = std::string("PLIMORA_PRESENTER=") + text + " is not gpu, cpu or auto: auto is used";
    return PresenterSetting::Auto;
}

PresenterSetting PresenterSettingOfEnvironment() {
    static const PresenterSetting setting = [] {
        std::string note;
        PresenterSetting taken = PresenterSettingFromText(std::getenv("PLIMORA_PRESENTER"), &note);
        if (!note.empty())
            std::fprintf(stderr, "%s\n", note.c_str());
        return taken;
    }();
    return setting;
}

PresenterKind ChoosePresenter(PresenterSetting setting, bool contextMade, bool softwareRenderer,
                              std::string* note) {
    switch (setting) {
    case PresenterSetting::Cpu:
        return PresenterKind::Cpu;
    case PresenterSetting::Gpu:
        if (contextMade)
            return PresenterKind::Gpu;
        *note = "PLIMORA_PRESENTER=gpu: no OpenGL context can be made here, the processor presents";
        return PresenterKind::Cpu;
    case PresenterSetting::Auto:
        break;
    }
    // Auto falls back silently: no context, or a context on a software renderer, gives Cpu,
    // whereas a forced gpu accepts a software renderer.
    return contextMade && !softwareRenderer ? PresenterKind::Gpu : PresenterKind::Cpu;
}

const char* PresenterName(PresenterKind kind) {
    return kind == PresenterKind::Gpu ? "gpu" : "cpu";
}
