// Finds the framed boxes (push buttons, fields, a dialog's frame) that dialogs of face
// colour FACE show in a binary PPM picture, so that a test clicks a dialog's controls
// where they are drawn rather than where it guesses them. A box is a connected region of
// pixels other than the face (corners may be rounded and smoothed) at least 10 pixels
// each way whose bounding rectangle's edge it covers nine tenths of: a frame. One line
// per box, in the order of their top left corners, top to bottom:
//   box X Y WIDTH HEIGHT
//   dialog_boxes FACE FILE

#include "ppm_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool Load(const char* name, Picture& picture) {
    return LoadPpmPicture(name, &picture) == nullptr;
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
