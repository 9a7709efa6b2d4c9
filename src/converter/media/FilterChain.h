#pragma once

#include "media/FFmpegHandles.h"

#include <functional>
#include <string>

namespace ostrel {

// A chain of the media library's filters with one input and one output, built for the frames that
// come out of a decoder: "scale=480:270,format=rgba", "aformat=sample_fmts=s32", … The filter
// descriptions are ours alone; nothing from a file goes into them.
class FilterChain {
public:
    // A chain for frames like `first` (size, pixel format and aspect; or rate, sample format and
    // channels), whose times count in `timeBase`. For sound, `frameSize` above 0 cuts the output
    // into frames of exactly that many samples (the last one may be shorter). Throws
    // std::runtime_error when the chain cannot be built.
    static FilterChain forVideo(const AVFrame& first, AVRational timeBase, const std::string& filters);
    static FilterChain forAudio(const AVFrame& first, AVRational timeBase, const std::string& filters, int frameSize);

    // Feeds one frame (null: the end), keeping the caller's reference. Throws std::runtime_error.
    void push(AVFrame* frame);

    // Hands every frame that is ready to `sink`; the frame is the sink's to keep only by taking a
    // reference. Throws std::runtime_error.
    void drain(const std::function<void(AVFrame* frame)>& sink);

    // The time base of the frames that come out.
    AVRational timeBase() const;

    // The filters that scale a picture to `upright` (its size once turned) and then turn it
    // `clockwiseQuarterTurns` quarter turns; `scaleOptions` go to the scaler (":out_range=tv").
    // Scaling comes first, so that the turn moves fewer pixels when the picture shrinks.
    static std::string scaledUpright(int width, int height, int clockwiseQuarterTurns, const std::string& scaleOptions = {});

private:
    FilterChain() = default;
    void build(const char* source, const std::string& arguments, const char* sink, const std::string& filters);

    ffmpeg::Graph graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    ffmpeg::Frame out_;
};

} // namespace ostrel
