// A screenshot in binary PPM (grim -t ppm, the test compositor's dumps), read whole, for
// the end-to-end tests' picture tools.
#pragma once

#include <cstdio>
#include <vector>

// The next number of the PPM header, past blanks and comments; -1 at a malformed one.
inline long PpmHeaderNumber(std::FILE* file) {
    int c = std::fgetc(file);
    for (;;) {
        if (c == '#') {
            while (c != '\n' && c != EOF)
                c = std::fgetc(file);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            c = std::fgetc(file);
        } else {
            break;
        }
    }
    long value = 0;
    int digits = 0;
    while (c >= '0' && c <= '9' && digits < 9) {
        value = value * 10 + (c - '0');
        ++digits;
        c = std::fgetc(file);
    }
    // The one blank after the last number of the header is part of it.
    return digits > 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r') ? value : -1;
}

struct Picture {
    long width = 0, height = 0;
    std::vector<unsigned char> pixels; // RGB, row by row

    long At(long column, long row) const {
        const unsigned char* p = &pixels[size_t((row * width + column) * 3)];
        return long(p[0]) << 16 | long(p[1]) << 8 | p[2];
    }
};

// Reads picture `name` into *picture: null, or what is wrong with it.
inline const char* LoadPpmPicture(const char* name, Picture* picture) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return "cannot open";
    }
    const char* problem = nullptr;
    char magic[2] = {};
    const bool isPpm = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'P' && magic[1] == '6';
    picture->width = isPpm ? PpmHeaderNumber(file) : -1;
    picture->height = picture->width > 0 ? PpmHeaderNumber(file) : -1;
    const long maximum = picture->height > 0 ? PpmHeaderNumber(file) : -1;
    if (picture->width <= 0 || picture->height <= 0 || maximum != 255 ||
        picture->width * picture->height > (1L << 28)) {
        problem = "not an 8-bit binary PPM picture";
    } else {
        picture->pixels.resize(size_t(picture->width * picture->height * 3));
        if (std::fread(picture->pixels.data(), 1, picture->pixels.size(), file) !=
            picture->pixels.size())
            problem = "the picture is cut short";
    }
    std::fclose(file);
    return problem;
}
