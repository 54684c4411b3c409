// Icon 100, the window class icon: 32 x 32 pixels in the 16 colours of the classic
// desktop palette. Each row is 32 characters: a hexadecimal digit selects a colour of
// kIconPalette16, "." is transparent.

#include "resources/icon.h"

// The position is the digit's value, so reordering entries recolours the icon: c is entry 12,
// 0xFF0000FF, pure blue. Entry 7, the light grey, is brighter than entry 8. Each entry has alpha
// FF; transparency comes from the dot alone.
const uint32_t kIconPalette16[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Two rows stand on each source line, so an edit must keep their order. The compiler rejects a
// 33rd row, but a missing one would become a null pointer and a row of the wrong length would pass
// unnoticed.
static const char* const kIcon100Rows[32] = {
    "................................", "...........0000000000...........",
    ".........000666cc4d5000.........", ".......00e222222e6c4d5900.......",
    "......00a33bbbb33a26cd5900......", ".....0a3b91111119b32ec45930.....",
    "....03b955d4444d519baecd1ba0....", "...0091d4c666666cd59baecd9300...",
    "...095dc6e2aaaa2e645932645ba0...", "..0954ce2a3b99b3a26459aec593e0..",
    "..05dcea391555519326d1326d1320..", ".00dceab95d4cccd59ae45ba641b200.",
    ".05462b9546e22e64132c59a641b260.", ".0dc2395462a3bba65b2c59a641b260.",
    ".046ab1d62391559e5bec5ba641b260.", ".0ce395cea9546e669a6d1326d132c0.",
    ".0c231d6231d6a966e6459aec593ec0.", ".062b146ab5ceb5e95519326d1ba640.",
    ".062b146a95c2b56abb3a2645932cd0.", ".062b146a95c23146e22e6459b26450.",
    ".002b146ab54ea95dccc4d59baecd00.", "..0231d6231d623915555193aecd50..",
    "..0e395cea95462a3b99b3a2ec4590..", "...0ab546239546e2aaaa2e6cd590...",
    "...0039dceab95dc666666c4d1900...", "....0ab1dceab915d4444d559b30....",
    ".....03954ce23b91111119b3a0.....", "......0095dc62a33bbbb33a00......",
    ".......0095d4c6e222222e00.......", ".........0005d4cc666000.........",
    "...........0000000000...........", "................................",
};

// Both sizes must agree with the rows, whose pointers carry no length.
const IconResource kIcon100 = {32, 32, kIcon100Rows};
