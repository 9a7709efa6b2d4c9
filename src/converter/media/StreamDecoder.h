#pragma once

#include "media/FFmpegHandles.h"

#include <functional>

namespace ostrel {

// Decodes the packets of one stream into frames, on the library's own threads.
class StreamDecoder {
public:
    using FrameSink = std::function<void(AVFrame* frame)>;

    // Throws DamagedMedia when the stream's codec cannot be decoded here.
    explicit StreamDecoder(const AVStream& stream);

    AVCodecContext* context() const { return codec_.get(); }

    // Decodes `packet` (null: the end of the stream, so the frames held back come out) and hands
    // every frame that is ready to `sink`, its `pts` the best guess of its presentation time. The
    // frame is the sink's to keep only by taking a reference. Throws DamagedMedia when the data
    // cannot be decoded.
    void decode(const AVPacket* packet, const FrameSink& sink);

    // As `decode`, but data that cannot be decoded is passed over and the decoder goes on with the
    // next packet, as a player does: false when some of it could not be decoded.
    bool decodeWhatItCan(const AVPacket* packet, const FrameSink& sink);

private:
    // Decodes `packet` as `decode` does; the library's error for data it could not decode, or 0.
    int decodeAll(const AVPacket* packet, const FrameSink& sink);

    ffmpeg::Codec codec_;
    ffmpeg::Frame frame_;
};

} // namespace ostrel
