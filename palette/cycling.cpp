// Rotating the reserved palette: the order of the entries is the rotation's state.
#include "palette/palette.h"

#include <cstring>

void RotatePalette(int16_t direction) {
    const int n = PaletteState.ColorCount;
    if (!PaletteState.PaletteRecord || n < 1 || (direction != 1 && direction != 2))
        return;
    PALETTEENTRY* e = PaletteState.PaletteRecord->palPalEntry;
    const size_t run = size_t(n - 1) * sizeof(PALETTEENTRY);
    // One block move of the n - 1 entries that stay in order (the two ranges overlap,
    // hence memmove), and the one that wraps around goes to the other end.
    if (direction == 2) {
        PALETTEENTRY kept = e[0];
        std::memmove(e, e + 1, run);
        e[n - 1] = PALETTEENTRY{kept.peRed, kept.peGreen, kept.peBlue, PC_RESERVED};
    } else {
        PALETTEENTRY kept = e[n - 1];
        std::memmove(e + 1, e, run);
        e[0] = PALETTEENTRY{kept.peRed, kept.peGreen, kept.peBlue, PC_RESERVED};
    }
    AnimatePalette(PaletteState.PaletteHandle, 0, UINT(n), e);
}
