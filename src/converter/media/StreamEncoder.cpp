#include "media/StreamEncoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace ostrel {

namespace {

std::runtime_error encoderFailed() { return std::runtime_error("The media encoder failed."); }

// The rate the AAC encoder has that is nearest to `rate`.
int aacRate(const AVCodec& codec, int rate) {
    if (!codec.supported_samplerates) return rate;
    int best = 0;
    for (const int* r = codec.supported_samplerates; *r; ++r) {
        if (best == 0 || std::abs(*r - rate) < std::abs(best - rate)) best = *r;
    }
    return best;
}

// The channel layout of `like`, in the standard order for its number of channels when it has none.
AVChannelLayout layoutOf(const AVChannelLayout& like) {
    AVChannelLayout layout{};
    if (like.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&layout, like.nb_channels);
    } else if (av_channel_layout_copy(&layout, &like) < 0) {
        throw std::bad_alloc();
    }
    return layout;
}

} // namespace

bool StreamEncoder::open(const AVCodec& codec, AVDictionary** options) {
    const int opened = avcodec_open2(codec_.get(), &codec, options);
    av_dict_free(options);
    if (opened < 0) return false;
    packet_ = ffmpeg::newPacket();
    return true;
}

StreamEncoder StreamEncoder::h264(FrameSize size, AVRational timeBase, AVRational frameRate,
                                  const AVCodecParameters& like, bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) throw encoderFailed();
    StreamEncoder encoder;
    encoder.codec_.reset(avcodec_alloc_context3(codec));
    if (!encoder.codec_) throw std::bad_alloc();
    AVCodecContext& c = *encoder.codec_;
    c.width = size.width;
    c.height = size.height;
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    c.time_base = timeBase;
    if (frameRate.num > 0 && frameRate.den > 0) c.framerate = frameRate;
    c.sample_aspect_ratio = like.sample_aspect_ratio;
    c.color_range = AVCOL_RANGE_MPEG;
    c.color_primaries = like.color_primaries;
    c.color_trc = like.color_trc;
    c.colorspace = like.color_space;
    c.thread_count = 0;
    if (globalHeader) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", std::string(ExportSettings::h264Speed).c_str(), 0);
    av_dict_set(&options, "crf", std::to_string(ExportSettings::h264ConstantRateFactor).c_str(), 0);
    if (!encoder.open(*codec, &options)) throw encoderFailed();
    return encoder;
}

StreamEncoder StreamEncoder::aac(const AVCodecParameters& like, bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) throw encoderFailed();
    // The sound's own channels first; a layout AAC has no arrangement for is mixed down to stereo.
    for (const bool ownChannels : {true, false}) {
        StreamEncoder encoder;
        encoder.codec_.reset(avcodec_alloc_context3(codec));
        if (!encoder.codec_) throw std::bad_alloc();
        AVCodecContext& c = *encoder.codec_;
        c.sample_fmt = AV_SAMPLE_FMT_FLTP;
        c.sample_rate = aacRate(*codec, like.sample_rate);
        if (ownChannels) {
            c.ch_layout = layoutOf(like.ch_layout);
        } else {
            c.ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        }
        c.time_base = AVRational{1, c.sample_rate};
        c.bit_rate = std::max(ExportSettings::aacMinimumBitRate, ExportSettings::aacBitRatePerChannel * c.ch_layout.nb_channels);
        if (globalHeader) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        if (encoder.open(*codec, &options)) return encoder;
    }
    throw encoderFailed();
}

std::string StreamEncoder::channelLayoutName() const {
    char name[256] = {};
    const int length = av_channel_layout_describe(&codec_->ch_layout, name, sizeof name);
    if (length < 0 || length >= static_cast<int>(sizeof name)) throw encoderFailed();
    return name;
}

void StreamEncoder::encode(const AVFrame* frame, const PacketSink& sink) {
    const int sent = avcodec_send_frame(codec_.get(), frame);
    if (sent < 0 && sent != AVERROR_EOF) throw encoderFailed();
    for (;;) {
        const int received = avcodec_receive_packet(codec_.get(), packet_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) throw encoderFailed();
        sink(packet_.get());
        av_packet_unref(packet_.get());
    }
}

} // namespace ostrel
