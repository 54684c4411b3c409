// The gate that the input watch asks before the saver closes.
#pragma once

#include "platform/types.h"

// The protection flag, "PWProtected" in the saver's own section, read anew at every
// call: 0 (absent, empty or 0 in the profile) lets the saver close without asking.
WORD ReadProtectionFlag();
