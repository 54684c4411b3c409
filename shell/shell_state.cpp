/*
 * Defines the one window handle that the shell shares process-wide, null at first.
 */
#include "shell/shell_state.h"

HWND SaverWindow = nullptr;
