// The message-filter hook: a routine that sees the key messages of the program's own
// modal dialogs (code MSGF_DIALOGBOX) and message boxes (MSGF_MESSAGEBOX) before they
// are handled, and can take them out by answering non-zero. Its long parameter points
// to the MSG.
#pragma once

#include "platform/types.h"

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

constexpr int WH_MSGFILTER = -1;
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MESSAGEBOX = 1;

// Installs the hook in front of the chain; answers the hook that was in front before
// (null if none), which the hook passes to DefHookProc.
HOOKPROC SetWindowsHook(int kind, HOOKPROC hook);
// Removes the hook; non-zero when it was installed.
BOOL UnhookWindowsHook(int kind, HOOKPROC hook);
// Calls the next hook of the chain (*next) and answers its answer; 0 when there is none.
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next);
