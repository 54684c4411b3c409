// What a driver reads of the emulated palette display to put its surfaces on a screen:
// the display's colours and their changes, the text rasterizer it may install, the
// conversion of a surface's codes into pixels, the choice of presenter and the counts of
// what it sends, a display whose own colour table is the palette, and the geometry of
// the screens (what each output shows of a window, where a window opens). The surfaces
// themselves are platform/display_surface.h's; a driver finds a window's surface through
// WindowSurface (platform/core/window_system.h). What the display keeps to itself (the
// device it pretends to be, setting the colours) is platform/core/emulated_display.h's.
// Internal to the platform layer.
#pragma once

#include "platform/display_surface.h"
#include "platform/types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// ---- the display's colours, and text drawn on it ----

// Draws text into a surface; the memory implementation records only, the Qt side
// installs one that rasterises in a real font onto the fixed greys.
class TextRasterizer {
  public:
    virtual ~TextRasterizer() = default;
    // Width and height of the text in a font of the given height and pitch/family.
    virtual void Measure(const std::string& text, int fontHeight, BYTE pitchAndFamily, int* width,
                         int* height) = 0;
    virtual void Draw(EmulatedSurface& surface, const DrawnText& text) = 0;
};

namespace EmulatedDisplay {
// The colour of each of the 256 codes.
const std::array<Rgb, 256>& Colours();
// Counts every change of the colour table.
uint64_t ColourGeneration();
// The fixed grey nearest to an RGB colour.
uint8_t NearestFixedCode(COLORREF colour);
void SetRasterizer(TextRasterizer* rasterizer); // null restores the recording one
} // namespace EmulatedDisplay

// ---- a frame's codes converted into pixels ----

using ColourTable = std::array<uint32_t, 256>;

// The table of 0xFFRRGGBB pixels (Qt's RGB32 layout) for the display's colours.
void BuildColourTable(const std::array<Rgb, 256>& colours, ColourTable* table);

// The table for 32-bit pixels of another layout: each channel scaled to the width of its
// mask (contiguous bits) and shifted into it, the bytes of each pixel reversed when
// `swapBytes` is set (a display whose byte order differs from this processor's). A
// mask of 0 leaves its channel out.
void BuildMaskedColourTable(const std::array<Rgb, 256>& colours, uint32_t redMask,
                            uint32_t greenMask, uint32_t blueMask, bool swapBytes,
                            ColourTable* table);

// What putting a frame on a window came to.
enum class FrameResult { Shown, NotShown, NoMemory };

// A surface's codes converted into pixels through the display's current colours, for
// every presenter that draws on the processor: straight into the memory that goes to the
// display, and only when the pixels or the colours changed since the frame last
// presented. The table builder gives the pixel layout.
class FrameConverter {
  public:
    using TableBuilder = std::function<void(const std::array<Rgb, 256>&, ColourTable*)>;
    FrameConverter() : build_(BuildColourTable) {}
    explicit FrameConverter(TableBuilder build) : build_(std::move(build)) {}
    // Whether the screen's frame is older than the surface or the colours.
    bool Stale(const EmulatedSurface& surface) const;
    // The screen now shows the surface as it is: not stale until it or the colours change.
    void MarkPresented(const EmulatedSurface& surface);
    // Converts the whole surface into `pixels`, rows `rowPixels` apart (at least the
    // surface's width), and marks it presented.
    void ConvertInto(const EmulatedSurface& surface, uint32_t* pixels, size_t rowPixels);
    // Forgets the last frame: the next one is converted whatever changed.
    void Invalidate() { presented_ = false; }
    uint64_t FramesConverted() const { return framesConverted_; }

  protected:
    // The colour table brought up to the display's colours.
    void UpdateTable();
    // Converts the codes of the area `columns` x `rows` at `left`, `top` (inside the
    // surface, right of and below `atX`, `atY`, not empty) into `pixels`, where the
    // surface's pixel (x, y) is pixels[(y - atY) * rowPixels + x - atX].
    void ConvertArea(const EmulatedSurface& surface, size_t left, size_t top, size_t columns,
                     size_t rows, uint32_t* pixels, size_t rowPixels, size_t atX, size_t atY);

  private:
    TableBuilder build_;
    ColourTable table_{};
    bool presented_ = false;
    bool haveTable_ = false;
    uint64_t tableColourGeneration_ = 0;
    int width_ = 0, height_ = 0;
    uint64_t surfaceGeneration_ = 0;
    uint64_t colourGeneration_ = 0;
    uint64_t framesConverted_ = 0;
};

// ---- which presenter puts the surfaces on the screen ----
// PLIMORA_PRESENTER=gpu, cpu or auto, read by the layer alone. auto (the default) takes
// the graphics processor where a hardware-accelerated context exists: on a software
// renderer the shader's look-up costs the processor more than converting the frame itself.

enum class PresenterSetting { Auto, Cpu, Gpu };
enum class PresenterKind { Cpu, Gpu };

// The setting of the environment, read once; its note, if any, said once on standard error.
PresenterSetting PresenterSettingOfEnvironment();

// What the setting takes, given whether a context could be made and whether its renderer
// is a software one. A forced gpu without a context falls back to the processor, with
// the note for standard error in `note`.
PresenterKind ChoosePresenter(PresenterSetting setting, bool contextMade, bool softwareRenderer,
                              std::string* note);

const char* PresenterName(PresenterKind kind); // "gpu" or "cpu"

// What an X window's visual is, as the display describes it: its class (numbered as the
// X protocol numbers them), its depth, the bits of a pixel in an image of that depth and
// the entries of a colour table of the visual.
enum class VisualClass {
    StaticGrey,
    GreyScale,
    StaticColour,
    PseudoColour,
    TrueColour,
    DirectColour
};
struct VisualFacts {
    VisualClass visualClass = VisualClass::TrueColour;
    int depth = 0;
    int bitsPerPixel = 0;
    int colourEntries = 0;
};

// How frames reach a window of a visual:
//   Pixels     32-bit pixels of the visual's layout, converted through the colours
//              (TrueColor, 32 bits a pixel);
//   Codes      the surface's codes themselves, 8 bits a pixel, through a writable colour
//              table of at least 256 entries whose entry k holds the colour of code k
//              (PseudoColor of depth 8): the emulated display's palette is the hardware's;
//   Refused    any other, with the reason in `why` (a visual of depth D and B bits per
//              pixel ...).
enum class FrameForm { Refused, Pixels, Codes };
FrameForm FrameFormOfVisual(const VisualFacts& visual, std::string* why);

// ---- what a presenter sends, counted ----
// For PLIMORA_PRESENT_STATS=1: once a second, one line on standard error with the frames
// presented and the bytes sent to the display server (or the graphics processor) in that
// second. The layer alone reads the variable.

struct PresentCounts {
    uint64_t frames = 0;
    uint64_t bytes = 0;
};

// Whether the environment asks for the lines (PLIMORA_PRESENT_STATS=1); read once.
bool PresentStatsWanted();
// The line for one second: "present: cpu, 50 frames, 414720000 bytes".
std::string PresentStatsLine(const char* presenter, const PresentCounts& counts);

// Where a presenter counts what it sends: the presenter's name, then each frame's bytes,
// or (`newFrame` false) more of the same frame, on another output.
class FrameCounter {
  public:
    virtual ~FrameCounter() = default;
    virtual void SetPresenter(const char* presenter) = 0;
    virtual void Count(uint64_t bytes, bool newFrame = true) = 0;
};

// ---- a display whose own colour table is the palette ----
// An 8-bit PseudoColor X visual, FrameForm::Codes: a frame sends the codes themselves,
// and only in the rows changed since they were last sent; the colours go as a store of
// the table's entries that changed since it last took them. Once the tile is complete a
// palette step sends no codes at all, only the rotated entries, whatever the screen's size.

// What the display's table holds, as last stored.
struct StoredColours {
    std::array<Rgb, 256> colours{};
    bool known = false; // nothing stored yet: every entry is to be stored
};

// The entries whose colour in `wanted` is not the one that the table holds (every entry
// while it holds none of ours), in ascending order; the table is then taken to hold
// `wanted`. Returns how many were written to `entries`.
int TakeChangedColours(StoredColours& stored, const std::array<Rgb, 256>& wanted,
                       std::array<uint8_t, 256>* entries);

// A run of rows, `first` to `end` (exclusive).
struct RowRun {
    int first = 0, end = 0;
};

// The runs of the surface's rows changed after `generation` (every row when `all`), top
// first, adjacent rows joined, into `runs` (emptied first).
void ChangedRowRuns(const EmulatedSurface& surface, uint64_t generation, bool all,
                    std::vector<RowRun>* runs);

// ---- the screens: what each output shows, where a window opens ----

// A rectangle of device pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// Where one window cannot reach over several outputs (a Wayland compositor puts each
// surface on one output), a window that covers the desktop is shown as one full-screen
// surface on each output instead, each showing the part of the window's surface that
// lies on that output. What one output shows of a window: `output`, the output's
// rectangle in desktop coordinates, and `source`, the window's surface pixel shown at the
// output's top-left corner. The output's pixels beyond the surface are black.
struct OutputPart {
    PixelRect output;
    int sourceX = 0, sourceY = 0;
    bool operator==(const OutputPart&) const = default;
};

// The parts of a window at `window` (desktop coordinates) that the outputs show, in the
// outputs' order; an output of no size shows nothing and has no part. An output beside
// the window (the desktop grew and the window has not yet followed) shows black.
std::vector<OutputPart> OutputParts(const PixelRect& window, const std::vector<PixelRect>& outputs);

// Where a new top-level window opens over or beside another, whole on the screen where it
// opens: the rules of the window manager for a window centred over another (a message box
// over its owner, a dialog over its owner) and the help window beside its dialog. The
// driver gives the rectangles (with the windows' frames) and the free area of the screen
// (without panels) under the window it opens over.

struct PixelPoint {
    int x = 0, y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// The gap between a window and one opened beside it.
constexpr int kGapBeside = 8;

// A top-left corner moved as little as needed for a window of `width` x `height` to lie
// on `area`; a window larger than the area keeps its top-left corner on it.
PixelPoint KeptOnArea(const PixelRect& area, PixelPoint corner, int width, int height);
// The top-left corner of a window of `width` x `height` centred over `over` (a window's
// frame, or a screen): the middle of `over` (its two edges' sum halved) less half the
// window's size, in the 16-bit coordinates of the old desktop's rectangles, each sum and
// difference wrapping in 16 bits and each half truncated toward zero. The one centring
// rule: a dialog over its owner (CentredCorner, platform/window.h) and a message box over
// its owner or the screen take their places by it.
PixelPoint CentredOver(const PixelRect& over, int width, int height);
// The same corner, kept on `area`.
PixelPoint CentredOver(const PixelRect& over, int width, int height, const PixelRect& area);
// The top-left corner of a window of `width` x `height` beside `window`: to its right,
// tops level, or to its left where the right has no room on `area`; where neither side
// has room, against the area's right edge. Kept on `area`.
PixelPoint Beside(const PixelRect& window, int width, int height, const PixelRect& area);
