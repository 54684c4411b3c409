// The parameter randomizer: a fresh set of pattern settings for each run of the saver
// when Randomized is on.
#pragma once

// Thirteen draws of the shared generator into the nine pattern fields; nothing at all
// when Randomized is 0.
void RandomizePattern();
