#include "media/StreamDecoder.h"

#include "media/MediaSource.h"

namespace ostrel {

StreamDecoder::StreamDecoder(const AVStream& stream) : frame_(ffmpeg::newFrame()) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) throw DamagedMedia();
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_) throw std::bad_alloc();
    if (avcodec_parameters_to_context(codec_.get(), stream.codecpar) < 0) throw DamagedMedia();
    codec_->pkt_timebase = stream.time_base;
    codec_->thread_count = 0;  // as many as the machine has
    codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codec_.get(), codec, nullptr) < 0) throw DamagedMedia();
}

void StreamDecoder::decode(const AVPacket* packet, const FrameSink& sink) {
    const int sent = avcodec_send_packet(codec_.get(), packet);
    if (sent < 0 && sent != AVERROR_EOF) throw DamagedMedia();
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) throw DamagedMedia();
        frame_->pts = frame_->best_effort_timestamp;
        sink(frame_.get());
        av_frame_unref(frame_.get());
    }
}

} // namespace ostrel
