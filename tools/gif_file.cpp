#include "tools/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

// The application extension that browsers and viewers read as "repeat"; a count of 0
// means forever.
const char kLoopApplication[] = "NETSCAPE2.0";
const unsigned char kLoopForever[] = {1, 0, 0};

// The reason for a failed call: the file's own error when a write failed, else
// giflib's.
std::string GifError(const ReplacementFile& file, int code) {
    if (file.writeError != 0)
        return std::strerror(file.writeError);
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "cannot write the animation";
}

// The error of the last failed call on an open stream, then the stream abandoned.
bool StreamFailed(GifStream* stream, std::string* error) {
    *error = GifError(stream->file, stream->gif->Error);
    AbandonGifStream(stream);
    return false;
}

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* file = static_cast<ReplacementFile*>(gif->UserData);
    return count > 0 && WriteReplacement(file, bytes, size_t(count)) ? count : 0;
}

} // namespace

bool OpenGifStream(const std::string& path, int width, int height, GifStream* stream,
                   std::string* error) {
    // The screen descriptor holds 16-bit sizes.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        *error = "nothing to write";
        return false;
    }
    AbandonGifStream(stream);
    *stream = GifStream{};
    stream->width = width;
    stream->height = height;
    if (!BeginReplacement(path, &stream->file, error))
        return false;
    int code = 0;
    stream->gif = EGifOpen(&stream->file, WriteToFile, &code);
    if (stream->gif == nullptr) {
        *error = GifError(stream->file, code);
        AbandonReplacement(&stream->file);
        return false;
    }
    // Streaming writes the header before any extension is seen: ask for the version
    // that has them.
    EGifSetGifVersion(stream->gif, true);
    if (EGifPutScreenDesc(stream->gif, width, height, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(stream->gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(stream->gif, int(std::strlen(kLoopApplication)), kLoopApplication) ==
            GIF_ERROR ||
        EGifPutExtensionBlock(stream->gif, int(sizeof kLoopForever), kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(stream->gif) == GIF_ERROR)
        return StreamFailed(stream, error);
    stream->row.resize(size_t(width));
    return true;
}

bool WriteGifFrame(GifStream* stream, const std::vector<uint8_t>& codes,
                   const std::vector<CodeColour>& colours, int delayCentiseconds,
                   std::string* error) {
    if (stream->gif == nullptr || codes.size() != size_t(stream->width) * size_t(stream->height) ||
        colours.size() > 256) {
        *error = "nothing to write";
        AbandonGifStream(stream);
        return false;
    }
    // A GIF colour table has a power-of-two size; every code has an entry in 256.
    GifColorType table[256] = {};
    for (size_t i = 0; i < colours.size(); ++i)
        table[i] = GifColorType{colours[i].r, colours[i].g, colours[i].b};
    ColorMapObject map{};
    map.ColorCount = 256;
    map.BitsPerPixel = 8;
    map.Colors = table;

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = std::clamp(delayCentiseconds, 0, 65535);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t extensionLength = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(stream->gif, GRAPHICS_EXT_FUNC_CODE, int(extensionLength), extension) ==
            GIF_ERROR ||
        EGifPutImageDesc(stream->gif, 0, 0, stream->width, stream->height, false, &map) ==
            GIF_ERROR)
        return StreamFailed(stream, error);
    // giflib takes each row as writable memory.
    for (int y = 0; y < stream->height; ++y) {
        const uint8_t* source = codes.data() + size_t(y) * size_t(stream->width);
        std::copy(source, source + stream->width, stream->row.begin());
        if (EGifPutLine(stream->gif, stream->row.data(), stream->width) == GIF_ERROR)
            return StreamFailed(stream, error);
    }
    return true;
}

bool FinishGifStream(GifStream* stream, std::string* error) {
    if (stream->gif == nullptr) {
        *error = "nothing to write";
        return false;
    }
    int code = 0;
    const int closed = EGifCloseFile(stream->gif, &code);
    stream->gif = nullptr;
    if (closed == GIF_ERROR) {
        *error = GifError(stream->file, code);
        AbandonGifStream(stream);
        return false;
    }
    return CommitReplacement(&stream->file, error);
}

void AbandonGifStream(GifStream* stream) {
    if (stream->gif != nullptr) {
        int ignored = 0;
        EGifCloseFile(stream->gif, &ignored);
        stream->gif = nullptr;
    }
    AbandonReplacement(&stream->file);
}
