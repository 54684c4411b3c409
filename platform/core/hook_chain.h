// The message-filter hook chain, as the layer's modal loops and dialog keys meet it.
// Internal to the platform layer.
#pragma once

#include "platform/core/window_system.h"
#include "platform/hook.h"
#include "platform/message_loop.h"

// Offers a message to the message-filter hook; true when the hook took it.
bool CallMessageFilter(int code, MSG* message);

// The code under which a key that reached `window` meets the message-filter hook: a
// window of one of the program's dialogs (MSGF_DIALOGBOX) or message boxes
// (MSGF_MESSAGEBOX); kNotFiltered for any other window, whose keys the hook never sees.
inline constexpr int kNotFiltered = -1;
int MessageFilterCodeOf(HWND window);
