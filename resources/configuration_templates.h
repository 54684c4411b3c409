// The templates of the configuration dialog (2003), its palette (102) and
// spinning-rate (103) dialogs, and the change-password dialog (2000).
#pragma once

#include "platform/dialog_template.h"

extern const DialogTemplate kChangePasswordTemplate;
extern const DialogTemplate kConfigureTemplate;
extern const DialogTemplate kPaletteTemplate;
extern const DialogTemplate kSpeedTemplate;
