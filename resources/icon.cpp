// Icon 100, the window class icon: 32 x 32 pixels in the 16 colours of kIconPalette16. Each
// of its rows (made at build time) is 32 characters: a hexadecimal digit selects a colour,
// "." is transparent.

#include "resources/icon.h"

const IconResource kIcon100 = {kIcon100Size, kIcon100Size, kIcon100Rows};
