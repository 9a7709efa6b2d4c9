#pragma once

#include "image/RGBAThumbnail.h"
#include "image/ThumbnailLimits.h"
#include "vocabulary/InputFile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>

namespace ostrel::PictureProcess {

// The converter panel's picture of a file (WorkerPictures), drawn in a process of its own: this
// program started again with `--picture`. A drawing cannot be stopped part way (an SVG's filters
// keep a processor busy for as long as they take), so the process that draws it is killed once
// the time the picture may take has passed or the request is cancelled, and the processor is free
// again at once. The process goes with this one, and has the same memory limit.
struct Options {
    std::filesystem::path program;  // this program: ostrel-convert
    std::int64_t memoryBytes = 0;   // the drawing process's memory, as --memory-bytes
    std::chrono::milliseconds timeLimit = thumbnailTimeLimit;  // as for a thumbnail of the history
};

// The picture, at most `maxPixels` (1…1024) on its longer side; absent when the file has none, the
// time passed, `stop` was requested, or the process could not start or said something else.
std::optional<RGBAImage> draw(const Options& options, const InputFile& file, int maxPixels, std::stop_token stop);

// The drawing process's side: reads one Thumbnail request from `input` and sends its Thumbnail
// reply on the stream socket `output`, both framed as the tray's messages are. Returns the exit
// status: 0 once it has answered, 2 when it was asked something else or the other side has gone.
int serve(int input, int output);

} // namespace ostrel::PictureProcess
