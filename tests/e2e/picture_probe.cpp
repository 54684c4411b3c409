// Reads a screenshot in binary PPM (grim -t ppm) and prints "WIDTH HEIGHT COLOURS HASH
// MATCHING": the size of the picture, or of the rectangle asked for, how many distinct
// colours it shows, a hash of its pixels, and how many of its pixels are exactly the
// colour given with --count (0 without it). The Wayland end-to-end tests use it as the
// X11 ones use screen_probe: the saver covers an output when none of the desktop's
// background colour shows, and the pattern flows when two pictures differ.
// With --changed BEFORE AFTER, MATCHING is instead how many pixels of FILE differ from
// both BEFORE and AFTER, two pictures taken just before and after it, where those two
// agree: what FILE alone shows, such as a cursor that only FILE includes.
//   picture_probe [--count RRGGBB | --changed BEFORE AFTER] FILE [X Y WIDTH HEIGHT]

#include "ppm_picture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// Reads picture `name`; ends the program with 1 and a line on stderr if it cannot.
Picture Load(const char* name) {
    Picture picture;
    if (const char* problem = LoadPpmPicture(name, &picture)) {
        std::fprintf(stderr, "picture_probe: %s: %s\n", name, problem);
        std::exit(1);
    }
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    long countColour = -1;
    const char* before = nullptr;
    const char* after = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--count") == 0) {
        char* end = nullptr;
        countColour = std::strtol(argv[2], &end, 16);
        if (std::strlen(argv[2]) != 6 || *end != '\0') {
            std::fprintf(stderr, "picture_probe: %s is not a colour RRGGBB\n", argv[2]);
            return 2;
        }
        argc -= 2;
        argv += 2;
    } else if (argc > 3 && std::strcmp(argv[1], "--changed") == 0) {
        before = argv[2];
        after = argv[3];
        argc -= 3;
        argv += 3;
    }
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: picture_probe [--count RRGGBB | --changed BEFORE AFTER] "
                             "FILE [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    const Picture picture = Load(argv[1]);
    Picture first, second;
    if (before != nullptr) {
        first = Load(before);
        second = Load(after);
        if (first.width != picture.width || first.height != picture.height ||
            second.width != picture.width || second.height != picture.height) {
            std::fprintf(stderr, "picture_probe: the pictures differ in size\n");
            return 1;
        }
    }
    long x = 0, y = 0, w = picture.width, h = picture.height;
    if (argc == 6) {
        x = std::atol(argv[2]);
        y = std::atol(argv[3]);
        w = std::atol(argv[4]);
        h = std::atol(argv[5]);
    }
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > picture.width || y + h > picture.height) {
        std::fprintf(stderr, "picture_probe: %ldx%ld+%ld+%ld is not inside the %ldx%ld picture\n",
                     w, h, x, y, picture.width, picture.height);
        return 1;
    }
    std::unordered_set<long> colours;
    unsigned long long hash = 1469598103934665603ull;
    long matching = 0;
    for (long row = y; row < y + h; ++row) {
        for (long column = x; column < x + w; ++column) {
            const long colour = picture.At(column, row);
            colours.insert(colour);
            hash = (hash ^ static_cast<unsigned long long>(colour)) * 1099511628211ull;
            if (before != nullptr) {
                const long then = first.At(column, row);
                matching += then == second.At(column, row) && colour != then;
            } else {
                matching += colour == countColour;
            }
        }
    }
    std::printf("%ld %ld %zu %016llx %ld\n", w, h, colours.size(), hash, matching);
    return 0;
}
