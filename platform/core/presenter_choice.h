// Which presenter puts the surfaces on the screen, as the layer reads PLIMORA_PRESENTER:
// the choice itself, which the drivers make, is platform/core/display_driver.h's; this is
// the setting's text. Internal to the platform layer.
#pragma once

#include "platform/core/display_driver.h"

#include <string>

// The setting a text names ("gpu", "cpu", "auto"; none is auto). Any other text is auto
// too, with the note for standard error in `note`.
PresenterSetting PresenterSettingFromText(const char* text, std::string* note);
