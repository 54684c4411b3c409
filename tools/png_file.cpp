/*
 * Encodes pictures as 8-bit PNG through libpng, either indexed through a palette or as plain RGB,
 * into a replacement file. The public functions check the sizes and convert the palette, then meet
 * in WritePng, which owns the libpng structures and decides between committing and abandoning.
 * WritePngRows makes the calls that can fail. An error there, from libpng or from the file, is
 * stored as text in the sink and comes back as a plain false.
 */
#include "tools/png_file.h"

#include "platform/file_replacement.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

// Lives in WritePng's frame, outside the one that the long jump leaves, so the message is still
// there afterwards.
struct ErrorSink {
    std::string message;
};

// libpng requires that an error handler does not return, hence the jump; the message is copied
// first.
void OnPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    sink->message = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteToReplacement(png_structp png, png_bytep bytes, png_size_t count) {
    auto* file = static_cast<ReplacementFile*>(png_get_io_ptr(png));
    // png_error does not return: a failed write takes the same way out as libpng's own errors,
    // with the system's reason as the message.
    if (!WriteReplacement(file, bytes, count))
        png_error(png, std::strerror(file->writeError));
}

// The file is flushed once, when it is committed.
void FlushNothing(png_structp) {}

// The libpng calls, in a frame of plain values only: libpng reports its errors by a long
// jump back to the setjmp here, which must not skip any destructor.
// Without colours the rows are 24-bit RGB, else indexed through the colours.
bool WritePngRows(png_structp png, png_infop info, ReplacementFile* file, int width, int height,
                  const uint8_t* rows, const png_color* colours, int colourCount,
                  const uint8_t* alpha, int alphaCount) {
    // The second return from setjmp, after an error in any call below, lands here.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, file, WriteToReplacement, FlushNothing);
    const bool indexed = colourCount > 0;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed)
        png_set_PLTE(png, info, colours, colourCount);
    if (alphaCount > 0)
        png_set_tRNS(png, info, alpha, alphaCount, nullptr);
    png_write_info(png, info);
    // A row 4 pixels wide takes 4 bytes when indexed and 12 as RGB; rows follow each other without
    // padding.
    const size_t rowBytes = size_t(width) * (indexed ? 1 : 3);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows + size_t(y) * rowBytes);
    png_write_end(png, info);
    return true;
}

// Writes the rows (see WritePngRows) and commits the file, or abandons it.
bool WritePng(ReplacementFile* file, int width, int height, const uint8_t* rows,
              const std::vector<png_color>& colours, const std::vector<uint8_t>& alpha,
              std::string* error) {
    ErrorSink sink;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        // Serves both failures: libpng ignores a null png, and a null info is allowed.
        png_destroy_write_struct(&png, &info);
        AbandonReplacement(file);
        *error = "out of memory";
        return false;
    }
    const bool written = WritePngRows(png, info, file, width, height, rows, colours.data(),
                                      int(colours.size()), alpha.data(), int(alpha.size()));
    // Needed after success and failure alike, and before the file is settled, as png still points
    // to it.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        AbandonReplacement(file);
        *error = sink.message.empty() ? "cannot write the picture" : sink.message;
        return false;
    }
    return CommitReplacement(file, error);
}

} // namespace

bool WriteIndexedPng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& codes, const std::vector<CodeColour>& palette,
                     std::string* error) {
    // With no alpha values the transparency chunk is left out, so every colour is opaque.
    return WriteIndexedPng(path, width, height, codes, palette, {}, error);
}

bool WriteIndexedPng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& codes, const std::vector<CodeColour>& palette,
                     const std::vector<uint8_t>& alpha, std::string* error) {
    ReplacementFile file;
    // Once begun, the file is committed or abandoned by the overload called here.
    return BeginReplacement(path, &file, error) &&
           WriteIndexedPng(&file, width, height, codes, palette, alpha, error);
}

// Takes a replacement that the caller has already begun; refused arguments abandon it too.
bool WriteIndexedPng(ReplacementFile* file, int width, int height,
                     const std::vector<uint8_t>& codes, const std::vector<CodeColour>& palette,
                     const std::vector<uint8_t>& alpha, std::string* error) {
    // An empty palette must be refused: WritePngRows would take it for RGB and read 24 bytes from
    // the 8 codes of a 4 x 2 picture. Alpha may be shorter than the palette; PNG treats the
    // remaining colours as opaque.
    if (width <= 0 || height <= 0 || codes.size() != size_t(width) * size_t(height) ||
        palette.empty() || palette.size() > 256 || alpha.size() > palette.size()) {
        *error = "nothing to write";
        AbandonReplacement(file);
        return false;
    }
    std::vector<png_color> colours(palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
    return WritePng(file, width, height, codes.data(), colours, alpha, error);
}

bool WriteRgbPng(ReplacementFile* file, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string* error) {
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
        *error = "nothing to write";
        AbandonReplacement(file);
        return false;
    }
    // The empty colour list is what selects 24-bit RGB rows.
    return WritePng(file, width, height, rgb.data(), {}, {}, error);
}
