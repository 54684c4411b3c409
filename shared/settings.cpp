#include "shared/settings.h"

SaverSettingsRecord SaverSettings;
PatternStateRecord PatternState;

namespace {

// Half a tile: the client size over twice the count. The divisor is taken in 32 bits,
// so that a count of -32768 from a hand-edited profile does not wrap to 0; a count of 0
// has no tile at all.
int16_t HalfTile(int16_t client, int16_t reps) {
    int divisor = 2 * int(reps);
    return divisor == 0 ? 0 : int16_t(client / divisor);
}

} // namespace

void DeriveTileGeometry(const RECT& client) {
    PatternStateRecord& p = PatternState;
    p.ClientWidth = int16_t(client.right - client.left);
    p.ClientHeight = int16_t(client.bottom - client.top);
    p.HalfWidth = HalfTile(p.ClientWidth, SaverSettings.XReps);
    p.HalfHeight = HalfTile(p.ClientHeight, SaverSettings.YReps);
    p.TileWidth = int16_t(2 * p.HalfWidth);
    p.TileHeight = int16_t(2 * p.HalfHeight);
    p.PairWidth = int16_t(4 * p.HalfWidth);
    p.PairHeight = int16_t(4 * p.HalfHeight);
}
