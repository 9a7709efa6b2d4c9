#include "media/StreamRoute.h"

#include "media/FilterChain.h"
#include "media/MediaSink.h"
#include "media/StreamDecoder.h"
#include "media/StreamEncoder.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace ostrel {

namespace {

class CopyRoute final : public StreamRoute {
public:
    // The stream begins where the file says it does, which counts out the sound an encoder put
    // before its start; else at its first packet.
    CopyRoute(const AVStream& input, MediaSink& sink)
        : sink_(sink), timeBase_(input.time_base), index_(sink.addCopy(input)) {
        if (input.start_time != AV_NOPTS_VALUE) sink_.beginsAt(index_, input.start_time, timeBase_);
    }

    void send(AVPacket* packet) override {
        const std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (time != AV_NOPTS_VALUE) sink_.beginsAt(index_, time, timeBase_);
        sink_.write(packet, index_, timeBase_);
    }
    void finish() override {}

private:
    MediaSink& sink_;
    AVRational timeBase_;
    int index_;
};

// Decoding, filtering and encoding, the filters set up for the first decoded frame.
class EncodeRoute : public StreamRoute {
public:
    EncodeRoute(const AVStream& input, StreamEncoder encoder, MediaSink& sink)
        : sink_(sink), decoder_(input), encoder_(std::move(encoder)), index_(sink.addEncoded(*encoder_.context())) {}

    void send(AVPacket* packet) override {
        decoder_.decode(packet, [this](AVFrame* frame) { filter(frame); });
    }

    void finish() override {
        decoder_.decode(nullptr, [this](AVFrame* frame) { filter(frame); });
        if (filters_) {
            filters_->push(nullptr);
            filters_->drain([this](AVFrame* frame) { encode(frame); });
        }
        encoder_.encode(nullptr, [this](AVPacket* packet) { write(packet); });
    }

protected:
    virtual FilterChain makeFilters(const AVFrame& first) = 0;
    AVCodecContext& encoderContext() const { return *encoder_.context(); }
    const StreamEncoder& encoder() const { return encoder_; }

private:
    void filter(AVFrame* frame) {
        if (!filters_) filters_.emplace(makeFilters(*frame));
        filters_->push(frame);
        filters_->drain([this](AVFrame* out) { encode(out); });
    }

    void encode(AVFrame* frame) {
        // Times in the encoder's base, strictly rising: a frame without one, or with one not after
        // its predecessor's, follows it directly.
        std::int64_t pts = frame->pts == AV_NOPTS_VALUE
                               ? AV_NOPTS_VALUE
                               : av_rescale_q(frame->pts, filters_->timeBase(), encoderContext().time_base);
        if (lastPts_ && (pts == AV_NOPTS_VALUE || pts <= *lastPts_)) pts = *lastPts_ + 1;
        if (pts == AV_NOPTS_VALUE) pts = 0;
        if (!lastPts_) sink_.beginsAt(index_, pts, encoderContext().time_base);
        lastPts_ = pts;
        frame->pts = pts;
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        durations_[pts] = durationOf(*frame);
        encoder_.encode(frame, [this](AVPacket* packet) { write(packet); });
    }

    // How long `frame` is shown, in the encoder's base: as it came from the file, else one frame of
    // the stream's usual rate, else as long as the one before. Never 0: the MPEG-4 file ends its
    // track where its last frame ends, and one that lasts no time is never shown.
    std::int64_t durationOf(const AVFrame& frame) {
        const AVCodecContext& c = encoderContext();
        std::int64_t duration = 0;
        if (frame.pkt_duration > 0) {
            duration = av_rescale_q(frame.pkt_duration, filters_->timeBase(), c.time_base);
        } else if (c.framerate.num > 0 && c.framerate.den > 0) {
            duration = av_rescale_q(1, av_inv_q(c.framerate), c.time_base);
        } else {
            duration = lastDuration_;
        }
        lastDuration_ = std::max<std::int64_t>(duration, 1);
        return lastDuration_;
    }

    // Packets take the duration of their frame when the encoder gives them none. Packets come out
    // in decoding order, each decoded no later than it is shown: the frames shown before this one
    // is decoded have all come out.
    void write(AVPacket* packet) {
        const auto known = durations_.find(packet->pts);
        if (known != durations_.end() && packet->duration <= 0) packet->duration = known->second;
        if (packet->dts != AV_NOPTS_VALUE) durations_.erase(durations_.begin(), durations_.upper_bound(packet->dts));
        sink_.write(packet, index_, encoderContext().time_base);
    }

    MediaSink& sink_;
    StreamDecoder decoder_;
    StreamEncoder encoder_;
    int index_;
    std::optional<FilterChain> filters_;
    std::optional<std::int64_t> lastPts_;
    // The duration of each frame the encoder holds, by its time.
    std::map<std::int64_t, std::int64_t> durations_;
    std::int64_t lastDuration_ = 1;
};

class H264Route final : public EncodeRoute {
public:
    H264Route(const AVStream& input, StreamEncoder encoder, int turns, MediaSink& sink)
        : EncodeRoute(input, std::move(encoder), sink), timeBase_(input.time_base), turns_(turns) {}

private:
    FilterChain makeFilters(const AVFrame& first) override {
        const AVCodecContext& c = encoderContext();
        return FilterChain::forVideo(
            first, timeBase_, FilterChain::scaledUpright(c.width, c.height, turns_, ":out_range=tv") + ",format=yuv420p");
    }

    AVRational timeBase_;
    int turns_;
};

class AACRoute final : public EncodeRoute {
public:
    AACRoute(const AVStream& input, StreamEncoder encoder, MediaSink& sink)
        : EncodeRoute(input, std::move(encoder), sink), timeBase_(input.time_base) {}

private:
    FilterChain makeFilters(const AVFrame& first) override {
        const AVCodecContext& c = encoderContext();
        const std::string filters = "aformat=sample_fmts=fltp:sample_rates=" + std::to_string(c.sample_rate) +
                                    ":channel_layouts=" + encoder().channelLayoutName();
        return FilterChain::forAudio(first, timeBase_, filters, c.frame_size);
    }

    AVRational timeBase_;
};

} // namespace

std::unique_ptr<StreamRoute> StreamRoute::copy(const AVStream& input, MediaSink& sink) {
    return std::make_unique<CopyRoute>(input, sink);
}

std::unique_ptr<StreamRoute> StreamRoute::h264(const AVStream& input, AVRational frameRate, FrameSize size,
                                               int clockwiseQuarterTurns, MediaSink& sink) {
    StreamEncoder encoder =
        StreamEncoder::h264(size, input.time_base, frameRate, *input.codecpar, sink.wantsGlobalHeader());
    return std::make_unique<H264Route>(input, std::move(encoder), clockwiseQuarterTurns, sink);
}

std::unique_ptr<StreamRoute> StreamRoute::aac(const AVStream& input, MediaSink& sink) {
    StreamEncoder encoder = StreamEncoder::aac(*input.codecpar, sink.wantsGlobalHeader());
    return std::make_unique<AACRoute>(input, std::move(encoder), sink);
}

} // namespace ostrel
