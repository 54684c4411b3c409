// icon-rows: turns the drawn icon, rendered at 32 x 32 pixels, into the rows of icon 100,
// at build time:
//
//   icon-rows ICON.png ROWS.cpp
//
// Every pixel becomes the nearest of the 16 colours of kIconPalette16 once its saturation is
// doubled, or "." where it is more transparent than opaque: the drawing's soft colours
// would otherwise all meet the two greys, as the 16 colours are pure ones. A picture that cannot be
// read, or is not 32 x 32, gives a one-line error and exit code 1; bad arguments give exit code 2.

#include "resources/icon.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A channel moved twice as far from the pixel's grey (the mean of its channels), within
// 0 to 255, in thirds of a level.
long Saturated(long channel, long greyThrice) {
    const long value = 3 * channel + (3 * channel - greyThrice);
    return value < 0 ? 0 : value > 3 * 255 ? 3 * 255 : value;
}

// The nearest colour by a distance that weighs green most and blue least, as the eye does.
char NearestDigit(const uint8_t* rgba) {
    if (rgba[3] < 128)
        return '.';
    const long grey = long(rgba[0]) + long(rgba[1]) + long(rgba[2]);
    const long r = Saturated(rgba[0], grey), g = Saturated(rgba[1], grey),
               b = Saturated(rgba[2], grey);
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = kIconPalette16[i];
        const long dr = r - 3 * long((c >> 16) & 0xFF);
        const long dg = g - 3 * long((c >> 8) & 0xFF);
        const long db = b - 3 * long(c & 0xFF);
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return "0123456789abcdef"[best];
}

bool ReadRgba(const std::string& path, std::vector<uint8_t>* pixels, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        *error = image.message;
        return false;
    }
    if (image.width != kIcon100Size || image.height != kIcon100Size) {
        *error = "the picture is " + std::to_string(image.width) + " x " +
                 std::to_string(image.height) + ", not 32 x 32";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels->resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) == 0) {
        *error = image.message;
        return false;
    }
    return true;
}

std::string RowsSource(const std::string& from, const std::vector<uint8_t>& pixels) {
    std::string source = "// Icon 100's rows, made by icon-rows from " + from +
                         ": edit the drawn icon, not this file.\n\n"
                         "#include \"resources/icon.h\"\n\n"
                         "const char* const kIcon100Rows[kIcon100Size] = {\n";
    for (int y = 0; y < kIcon100Size; ++y) {
        source += "    \"";
        for (int x = 0; x < kIcon100Size; ++x)
            source += NearestDigit(&pixels[(size_t(y) * kIcon100Size + size_t(x)) * 4]);
        source += "\",\n";
    }
    source += "};\n";
    return source;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "icon-rows: usage: icon-rows ICON.png ROWS.cpp\n");
        return 2;
    }
    std::vector<uint8_t> pixels;
    std::string error;
    if (!ReadRgba(argv[1], &pixels, &error)) {
        std::fprintf(stderr, "icon-rows: cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string source = RowsSource(argv[1], pixels);
    FILE* file = std::fopen(argv[2], "wb");
    bool written =
        file != nullptr && std::fwrite(source.data(), 1, source.size(), file) == source.size();
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written) {
        std::fprintf(stderr, "icon-rows: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
