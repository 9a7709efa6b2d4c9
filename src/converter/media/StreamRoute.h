#pragma once

#include "media/ExportPreset.h"
#include "media/FFmpegHandles.h"

#include <memory>

namespace ostrel {

class MediaSink;

// Carries the packets of one input stream into a stream of the sink: copied as they are, or decoded
// and encoded again. Routes are made before the sink begins, as each declares its stream.
class StreamRoute {
public:
    virtual ~StreamRoute() = default;

    // One packet of the input stream; the route may take its data.
    virtual void send(AVPacket* packet) = 0;

    // The input stream has ended: what is held back goes out.
    virtual void finish() = 0;

    // The packets copied unchanged.
    static std::unique_ptr<StreamRoute> copy(const AVStream& input, MediaSink& sink);

    // The picture as H.264 at `size`, turned upright by `clockwiseQuarterTurns` first. `frameRate`
    // is the stream's usual rate (0/1 when unknown).
    static std::unique_ptr<StreamRoute> h264(const AVStream& input, AVRational frameRate, FrameSize size,
                                             int clockwiseQuarterTurns, MediaSink& sink);

    // The sound as AAC.
    static std::unique_ptr<StreamRoute> aac(const AVStream& input, MediaSink& sink);
};

} // namespace ostrel
