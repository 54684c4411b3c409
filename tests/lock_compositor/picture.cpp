// What each output shows, made from the surfaces' kept pictures: while the session is
// locked the lock colour under the output's lock surface (nothing else, whatever other
// clients draw), otherwise the background under the windows on the output.
#include "compositor.h"

#include <algorithm>
#include <cstdio>

namespace lockcomp {
namespace {

void place_tree(Surface* surface, int x, int y, std::vector<Placed>& into, int depth = 0) {
    // A subsurface shows only while its parent does; the depth bounds a chain of them.
    if (surface == nullptr || !surface->hasBuffer || depth > 32)
        return;
    into.push_back({surface, x, y});
    for (Subsurface* child : surface->children)
        place_tree(child->surface, x + child->x, y + child->y, into, depth + 1);
}

// The output and the place of a window's surface; false where it shows on no output.
bool view_place(const XdgSurface* view, const Output** output, int* x, int* y, int depth = 0) {
    if (view == nullptr || view->surface == nullptr || !view->mapped || depth > 32)
        return false;
    if (view->role == Role::Toplevel) {
        *output = view->output;
        *x = -view->geometryX;
        *y = -view->geometryY;
        return *output != nullptr && !(*output)->removed;
    }
    int parent_x = 0, parent_y = 0;
    if (!view_place(view->parent, output, &parent_x, &parent_y, depth + 1))
        return false;
    *x = parent_x + view->parent->geometryX + view->popupX - view->geometryX;
    *y = parent_y + view->parent->geometryY + view->popupY - view->geometryY;
    return true;
}

uint32_t over(uint32_t source, uint32_t below, bool opaque) {
    const uint32_t alpha = opaque ? 255 : source >> 24;
    if (alpha == 255)
        return source & 0xffffff;
    // Premultiplied, as wl_shm's argb8888 is.
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t top = (source >> shift) & 0xff;
        const uint32_t bottom = (below >> shift) & 0xff;
        const uint32_t channel = std::min<uint32_t>(255, top + bottom * (255 - alpha) / 255);
        result |= channel << shift;
    }
    return result;
}

} // namespace

std::vector<Placed> placed_surfaces(const Output& output) {
    std::vector<Placed> placed;
    if (output.removed)
        return placed;
    if (session_hides_windows()) {
        if (LockSurface* lock_surface = shown_lock_surface(&output))
            place_tree(lock_surface->surface, 0, 0, placed);
        return placed;
    }
    for (const XdgSurface* view : compositor->views) {
        const Output* on = nullptr;
        int x = 0, y = 0;
        if (view_place(view, &on, &x, &y) && on == &output)
            place_tree(view->surface, x, y, placed);
    }
    return placed;
}

std::vector<uint32_t> compose(const Output& output) {
    const uint32_t fill =
        session_hides_windows() ? compositor->options.lockColour : compositor->options.background;
    std::vector<uint32_t> pixels(
        static_cast<size_t>(output.width) * static_cast<size_t>(output.height), fill);
    const int scale = output.scale;
    for (const Placed& placed : placed_surfaces(output)) {
        const Picture& picture = placed.surface->picture;
        const int buffer_scale = placed.surface->scale;
        if (picture.pixels.empty())
            continue;
        // The surface's rectangle in the output's pixels, clipped to the output; each
        // output pixel takes the buffer pixel under its corner.
        const int left = std::max(0, placed.x * scale);
        const int top = std::max(0, placed.y * scale);
        const int right = std::min(output.width, (placed.x + placed.surface->width()) * scale);
        const int bottom = std::min(output.height, (placed.y + placed.surface->height()) * scale);
        for (int py = top; py < bottom; ++py) {
            const int by = (py - placed.y * scale) * buffer_scale / scale;
            if (by < 0 || by >= picture.height)
                continue;
            for (int px = left; px < right; ++px) {
                const int bx = (px - placed.x * scale) * buffer_scale / scale;
                if (bx < 0 || bx >= picture.width)
                    continue;
                uint32_t& target =
                    pixels[static_cast<size_t>(py) * static_cast<size_t>(output.width) +
                           static_cast<size_t>(px)];
                target = over(
                    picture.pixels[static_cast<size_t>(by) * static_cast<size_t>(picture.width) +
                                   static_cast<size_t>(bx)],
                    target, picture.opaque);
            }
        }
    }
    return pixels;
}

bool write_ppm(const std::string& path, const Output& output, std::string* error) {
    const std::vector<uint32_t> pixels = compose(output);
    // Written beside the target and renamed over it: a reader never sees half a picture.
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + part;
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", output.width, output.height);
    std::vector<unsigned char> row(static_cast<size_t>(output.width) * 3);
    bool ok = true;
    for (int y = 0; y < output.height && ok; ++y) {
        for (int x = 0; x < output.width; ++x) {
            const uint32_t pixel =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(output.width) +
                       static_cast<size_t>(x)];
            row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(pixel >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(pixel);
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace lockcomp
