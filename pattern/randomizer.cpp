#include "pattern/randomizer.h"

#include "shared/random.h"
#include "shared/settings.h"

#include <algorithm>

// The draws are taken in exactly this order: the order decides which settings a seed
// gives.
void RandomizePattern() {
    SaverSettingsRecord& s = SaverSettings;
    if (s.Randomized == 0)
        return;
    const int a = NextRandom() % 20, b = NextRandom() % 20;
    s.XReps = int16_t(a * b / 20 + 1);

    // A coin for the sign of the change down: YReps stays within 9 of XReps.
    const int16_t q = (NextRandom() & 1) ? 40 : -40;
    const int d = NextRandom() % 20, e = NextRandom() % 20;
    s.YReps = int16_t(std::clamp(s.XReps + int16_t(d * e) / q, 1, 20));

    const int f = NextRandom();
    // The remainder in 32 bits, the rest with extended intermediates on the double 0.01.
    s.Swirliness = double((long double)(f % (200 * s.XReps)) * 0.01 + (long double)s.XReps * 0.5);

    const int g = NextRandom() % 16, h = NextRandom() % 16;
    s.NumSwirls = double(g * h / 17 + 1);

    s.Perspective = int16_t(NextRandom() % 2);
    s.SplitInOut = int16_t(NextRandom() % 2);
    s.SplitLeftRight = int16_t(NextRandom() % 2);
    s.NumBreaks = int16_t(NextRandom() % 4);
    s.ReflectionMode = int16_t(NextRandom() % 3);
}
