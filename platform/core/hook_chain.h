// The message-filter hook chain, as the layer's modal loops and dialog keys meet it.
// Internal to the platform layer.
#pragma once

#include "platform/hook.h"
#include "platform/message_loop.h"

// Offers a message to the message-filter hook; true when the hook took it.
bool CallMessageFilter(int code, MSG* message);
// Whether a message-filter hook is installed.
bool MessageFilterInstalled();
