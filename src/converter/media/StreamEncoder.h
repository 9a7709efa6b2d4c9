#pragma once

#include "media/ExportPreset.h"
#include "media/FFmpegHandles.h"

#include <functional>

namespace ostrel {

// Encodes frames into the packets of one stream, with the settings of the export presets.
class StreamEncoder {
public:
    using PacketSink = std::function<void(AVPacket* packet)>;

    // H.264 (x264) at `size` in 8-bit 4:2:0, frame times counting in `timeBase`. `like` lends its
    // colour description and pixel aspect. Throws std::runtime_error when the encoder cannot start.
    static StreamEncoder h264(FrameSize size, AVRational timeBase, AVRational frameRate, const AVCodecParameters& like,
                              bool globalHeader);

    // AAC with the channels of `like` (stereo when AAC cannot arrange them) at its rate, or the
    // nearest rate AAC has. Throws std::runtime_error when the encoder cannot start.
    static StreamEncoder aac(const AVCodecParameters& like, bool globalHeader);

    AVCodecContext* context() const { return codec_.get(); }

    // The description of the channels the encoder takes, as the filters name it ("stereo", …).
    std::string channelLayoutName() const;

    // Encodes `frame` (null: the end, so the packets held back come out) and hands each packet that
    // is ready to `sink`, which may take its data. Throws std::runtime_error.
    void encode(const AVFrame* frame, const PacketSink& sink);

private:
    StreamEncoder() = default;
    // Opens the encoder with `options`, which it frees; false when the encoder refuses.
    bool open(const AVCodec& codec, AVDictionary** options);

    ffmpeg::Codec codec_;
    ffmpeg::Packet packet_;
};

} // namespace ostrel
