#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <memory>

namespace ostrel::ffmpeg {

// Owners of the media library's objects, each freed by the library's own function.
struct CodecFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct GraphFree {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};

using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Graph = std::unique_ptr<AVFilterGraph, GraphFree>;

// A new frame or packet; throws std::bad_alloc when the library cannot make one.
Frame newFrame();
Packet newPacket();

// Keeps the media library from printing on standard error: Ostrel reports failures itself.
void quietLog();

// The seconds of `value` counted in `timeBase`.
inline double seconds(std::int64_t value, AVRational timeBase) { return static_cast<double>(value) * av_q2d(timeBase); }

} // namespace ostrel::ffmpeg
