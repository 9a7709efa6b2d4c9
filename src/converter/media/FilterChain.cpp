/*
 * Builds a libavfilter graph from a source, a textual chain of filters and a sink, then runs
 * decoded frames through it. forVideo and forAudio describe the first frame as arguments for the
 * source and leave the wiring to build. The caller then pushes frames and drains results in turn;
 * a null push marks the end, after which a last drain fetches what the filters still hold. Graph
 * failures come out as the same std::runtime_error, allocation failures as std::bad_alloc.
 */
#include "media/FilterChain.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <stdexcept>

namespace ostrel {

namespace {

std::runtime_error filterFailed() { return std::runtime_error("The media filters failed."); }

std::string ratio(AVRational r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

struct InOutFree {
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};

} // namespace

FilterChain FilterChain::forVideo(const AVFrame& first, AVRational timeBase, const std::string& filters) {
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(first.format));
    if (!format) throw filterFailed();
    AVRational aspect = first.sample_aspect_ratio;
    // An unknown aspect is stored as 0/1, so anything not positive is taken as square pixels.
    if (aspect.num <= 0 || aspect.den <= 0) aspect = AVRational{1, 1};
    const std::string arguments = "video_size=" + std::to_string(first.width) + "x" + std::to_string(first.height) +
                                  ":pix_fmt=" + format + ":time_base=" + ratio(timeBase) +
                                  ":pixel_aspect=" + ratio(aspect);
    FilterChain chain;
    chain.build("buffer", arguments, "buffersink", filters);
    return chain;
}

FilterChain FilterChain::forAudio(const AVFrame& first, AVRational timeBase, const std::string& filters,
                                  int frameSize) {
    const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(first.format));
    if (!format || first.sample_rate <= 0 || first.ch_layout.nb_channels <= 0) throw filterFailed();
    AVChannelLayout layout{};
    // A decoder may know only how many channels there are. The library's default layout for that
    // count then stands in, because the source is given a named layout.
    if (first.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&layout, first.ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&layout, &first.ch_layout) < 0) {
        throw filterFailed();
    }
    char channels[256] = {};
    const int described = av_channel_layout_describe(&layout, channels, sizeof channels);
    // A copied layout can own memory, so it is released before the check below can throw.
    av_channel_layout_uninit(&layout);
    // A result as large as the buffer or larger means the text may be cut short, and a truncated
    // layout must not reach the filter.
    if (described < 0 || described >= static_cast<int>(sizeof channels)) throw filterFailed();
    const std::string arguments = "time_base=" + ratio(timeBase) + ":sample_rate=" + std::to_string(first.sample_rate) +
                                  ":sample_fmt=" + format + ":channel_layout=" + channels;
    FilterChain chain;
    chain.build("abuffer", arguments, "abuffersink", filters);
    // This has to follow build: the size is set on the sink's input link, which exists only once
    // the graph is connected.
    if (frameSize > 0) av_buffersink_set_frame_size(chain.sink_, static_cast<unsigned>(frameSize));
    return chain;
}

void FilterChain::build(const char* source, const std::string& arguments, const char* sink,
                        const std::string& filters) {
    out_ = ffmpeg::newFrame();
    graph_.reset(avfilter_graph_alloc());
    if (!graph_) throw std::bad_alloc();
    // The graph owns both filter contexts. source_ and sink_ only point at them, so they stay
    // valid when the chain is moved and end with graph_.
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name(source), "in", arguments.c_str(), nullptr,
                                     graph_.get()) < 0 ||
        avfilter_graph_create_filter(&sink_, avfilter_get_by_name(sink), "out", nullptr, nullptr, graph_.get()) < 0) {
        throw filterFailed();
    }
    std::unique_ptr<AVFilterInOut, InOutFree> outputs(avfilter_inout_alloc());
    std::unique_ptr<AVFilterInOut, InOutFree> inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) throw std::bad_alloc();
    // The names are seen from outside the chain: the source's output feeds the chain's open input,
    // labelled "in" by default, and the chain's open output, "out", feeds the sink.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;
    // The parser takes both lists by address and leaves there whatever it did not link, so
    // ownership passes to raw pointers. Both are freed before the result is checked, on failure
    // too.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    const int parsed = avfilter_graph_parse_ptr(graph_.get(), filters.c_str(), &in, &out, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (parsed < 0 || avfilter_graph_config(graph_.get(), nullptr) < 0) throw filterFailed();
}

void FilterChain::push(AVFrame* frame) {
    if (av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) throw filterFailed();
}

void FilterChain::drain(const std::function<void(AVFrame* frame)>& sink) {
    for (;;) {
        const int got = av_buffersink_get_frame(sink_, out_.get());
        // EAGAIN means the filters need another push first, EOF that the end has passed through;
        // neither is an error.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        if (got < 0) throw filterFailed();
        sink(out_.get());
        // out_ is reused for each result, so its buffers are let go before the next one is
        // fetched.
        av_frame_unref(out_.get());
    }
}

AVRational FilterChain::timeBase() const { return av_buffersink_get_time_base(sink_); }

std::string FilterChain::scaledUpright(int width, int height, int clockwiseQuarterTurns, const std::string& scaleOptions) {
    const int turns = ((clockwiseQuarterTurns % 4) + 4) % 4;
    const bool quarter = turns % 2 == 1;
    // Scaling happens before the turn, so an odd turn needs the sides swapped. For 1080 × 1920 and
    // one turn this gives "scale=1920:1080,transpose=clock", which comes out at 1080 × 1920.
    std::string filters = "scale=" + std::to_string(quarter ? height : width) + ":" +
                          std::to_string(quarter ? width : height) + scaleOptions;
    if (turns == 1) filters += ",transpose=clock";
    if (turns == 2) filters += ",hflip,vflip";
    if (turns == 3) filters += ",transpose=cclock";
    return filters;
}

} // namespace ostrel
