// Which presenter puts the surfaces on the screen: PLIMORA_PRESENTER=gpu, cpu or auto,
// read by the layer alone. auto (the default) takes the graphics processor where a
// hardware-accelerated context exists: on a software renderer the shader's look-up
// costs the processor more than converting the frame itself. Internal to the platform
// layer.
#pragma once

#include <string>

enum class PresenterSetting { Auto, Cpu, Gpu };
enum class PresenterKind { Cpu, Gpu };

// The setting a text names ("gpu", "cpu", "auto"; none is auto). Any other text is auto
// too, with the note for standard error in `note`.
PresenterSetting PresenterSettingFromText(const char* text, std::string* note);
// The setting of the environment, read once; its note, if any, said once on standard error.
PresenterSetting PresenterSettingOfEnvironment();

// What the setting takes, given whether a context could be made and whether its renderer
// is a software one. A forced gpu without a context falls back to the processor, with
// the note for standard error in `note`.
PresenterKind ChoosePresenter(PresenterSetting setting, bool contextMade, bool softwareRenderer,
                              std::string* note);

const char* PresenterName(PresenterKind kind); // "gpu" or "cpu"
