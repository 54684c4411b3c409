// Finds the framed boxes (push buttons, fields, a dialog's frame) that dialogs of face
// colour FACE show in a binary PPM picture, so that a test clicks a dialog's controls
// where they are drawn rather than where it guesses them. A box is a connected region of
// pixels other than the face (corners may be rounded and smoothed) at least 10 pixels
// each way whose bounding rectangle's edge it covers nine tenths of: a frame. One line
// per box, in the order of their top left corners, top to bottom:
//   box X Y WIDTH HEIGHT
//   dialog_boxes FACE FILE

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

long HeaderNumber(std::FILE* file) {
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
    return digits > 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r') ? value : -1;
}

struct Picture {
    long width = 0, height = 0;
    std::vector<unsigned char> pixels;

    long At(long x, long y) const {
        const unsigned char* p = &pixels[size_t((y * width + x) * 3)];
        return long(p[0]) << 16 | long(p[1]) << 8 | p[2];
    }
};

bool Load(const char* name, Picture& picture) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return false;
    bool good = std::fgetc(file) == 'P' && std::fgetc(file) == '6';
    picture.width = good ? HeaderNumber(file) : -1;
    picture.height = good ? HeaderNumber(file) : -1;
    const long depth = good ? HeaderNumber(file) : -1;
    good = good && picture.width > 0 && picture.height > 0 && depth == 255 &&
           picture.width * picture.height <= 64L * 1024 * 1024;
    if (good) {
        picture.pixels.resize(size_t(picture.width * picture.height * 3));
        good = std::fread(picture.pixels.data(), 1, picture.pixels.size(), file) ==
               picture.pixels.size();
    }
    std::fclose(file);
    return good;
}

constexpr long kLeast = 10;

} // namespace

int main(int argc, char** argv) {
    Picture p;
    if (argc != 3 || !Load(argv[2], p)) {
        std::fprintf(stderr, "usage: dialog_boxes RRGGBB FILE (a binary PPM picture)\n");
        return 2;
    }
    const long face = std::strtol(argv[1], nullptr, 16);
    const long w = p.width, h = p.height;
    std::vector<int> label(size_t(w * h), 0);
    std::vector<long> stack;
    int next = 0;
    for (long start = 0; start < w * h; ++start) {
        if (label[size_t(start)] != 0 || p.At(start % w, start / w) == face)
            continue;
        // The region of non-face pixels around `start`, eight ways connected.
        ++next;
        std::vector<long> members;
        long left = w, top = h, right = -1, bottom = -1;
        stack.assign(1, start);
        label[size_t(start)] = next;
        while (!stack.empty()) {
            const long at = stack.back();
            stack.pop_back();
            members.push_back(at);
            const long x = at % w, y = at / w;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            for (long dy = -1; dy <= 1; ++dy)
                for (long dx = -1; dx <= 1; ++dx) {
                    const long nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const long n = ny * w + nx;
                    if (label[size_t(n)] == 0 && p.At(nx, ny) != face) {
                        label[size_t(n)] = next;
                        stack.push_back(n);
                    }
                }
        }
        const long bw = right - left + 1, bh = bottom - top + 1;
        if (bw < kLeast || bh < kLeast || bw == w || bh == h)
            continue;
        long edge = 0, covered = 0;
        for (long x = left; x <= right; ++x) {
            covered += label[size_t(top * w + x)] == next;
            covered += label[size_t(bottom * w + x)] == next;
            edge += 2;
        }
        for (long y = top + 1; y < bottom; ++y) {
            covered += label[size_t(y * w + left)] == next;
            covered += label[size_t(y * w + right)] == next;
            edge += 2;
        }
        if (covered * 10 >= edge * 9)
            std::printf("box %ld %ld %ld %ld\n", left, top, bw, bh);
    }
    return 0;
}
