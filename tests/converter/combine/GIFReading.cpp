/*
 * Decodes a GIF held in memory with giflib into sizes, frame positions, delays, loop count and RGB
 * pixels that tests can compare. The library pulls its input through a callback, then the
 * extension blocks and colour indices it collected are turned into plain values. Frames keep their
 * own rectangle and are not drawn over one another.
 */
#include "GIFReading.h"

#include <gif_lib.h>

#include <cstring>

namespace ostrel::test {

namespace {

// The read position in bytes it does not own; they must outlive the decoding.
struct Source {
    const Bytes* bytes;
    std::size_t offset = 0;
};

int readBytes(GifFileType* file, GifByteType* into, int count) {
    auto* source = static_cast<Source*>(file->UserData);
    const std::size_t left = source->bytes->size() - source->offset;
    // Near the end this hands over fewer bytes than asked, and 0 once all are used, which is how
    // giflib notices truncated data.
    const std::size_t n = std::min(left, static_cast<std::size_t>(count));
    std::memcpy(into, source->bytes->data() + source->offset, n);
    source->offset += n;
    return static_cast<int>(n);
}

// A null frame means the blocks belong to no image, and delays are then ignored.
void scanExtensions(const ExtensionBlock* blocks, int count, ReadGIF& gif, ReadGIF::Frame* frame) {
    for (int i = 0; i < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        if (block.Function == GRAPHICS_EXT_FUNC_CODE && frame) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(static_cast<size_t>(block.ByteCount), block.Bytes, &gcb) == GIF_OK) {
                // In hundredths of a second, as the format stores it.
                frame->delay = gcb.DelayTime;
            }
        } else if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                   std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && i + 1 < count) {
            // The loop count sits in the continuation block after the NETSCAPE2.0 one, hence the
            // bound on i + 1 above.
            const ExtensionBlock& data = blocks[i + 1];
            if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 && data.Bytes[0] == 1) {
                // Low byte first: 44 and 1 give 44 + 256 = 300.
                gif.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
    }
}

} // namespace

std::optional<ReadGIF> readGIF(const Bytes& bytes, std::string* error) {
    Source source{&bytes};
    int code = 0;
    GifFileType* file = DGifOpen(&source, readBytes, &code);
    if (!file) {
        if (error) *error = GifErrorString(code);
        return std::nullopt;
    }
    if (DGifSlurp(file) != GIF_OK) {
        if (error) *error = GifErrorString(file->Error);
        // A failed read still leaves an open handle to release.
        DGifCloseFile(file, &code);
        return std::nullopt;
    }
    ReadGIF gif;
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    scanExtensions(file->ExtensionBlocks, file->ExtensionBlockCount, gif, nullptr);
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& saved = file->SavedImages[i];
        ReadGIF::Frame frame;
        frame.left = saved.ImageDesc.Left;
        frame.top = saved.ImageDesc.Top;
        frame.width = saved.ImageDesc.Width;
        frame.height = saved.ImageDesc.Height;
        scanExtensions(saved.ExtensionBlocks, saved.ExtensionBlockCount, gif, &frame);
        // A frame's own colour table takes precedence over the shared one.
        const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : file->SColorMap;
        const std::size_t count = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
        for (std::size_t p = 0; p < count; ++p) {
            const int index = saved.RasterBits[p];
            // Without a table, or with an index past its end, the pixel becomes black, so the
            // pixel count still matches the frame's size.
            if (!map || index >= map->ColorCount) {
                frame.pixels.push_back({0, 0, 0});
                continue;
            }
            const GifColorType& c = map->Colors[index];
            frame.pixels.push_back({c.Red, c.Green, c.Blue});
        }
        gif.frames.push_back(std::move(frame));
    }
    DGifCloseFile(file, &code);
    return gif;
}

} // namespace ostrel::test
