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

int StreamDecoder::decodeAll(const AVPacket* packet, const FrameSink& sink) {
    int failed = 0;
    const int sent = avcodec_send_packet(codec_.get(), packet);
    if (sent < 0 && sent != AVERROR_EOF) failed = sent;
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return failed;
        // A frame that could not be made; those after it come with the next packet.
        if (received < 0) return received;
        frame_->pts = frame_->best_effort_timestamp;
        sink(frame_.get());
        av_frame_unref(frame_.get());
    }
}

void StreamDecoder::decode(const AVPacket* packet, const FrameSink& sink) {
    if (decodeAll(packet, sink) != 0) throw DamagedMedia();
}

bool StreamDecoder::decodeWhatItCan(const AVPacket* packet, const FrameSink& sink) {
    const int failed = decodeAll(packet, sink);
    if (failed == AVERROR(ENOMEM)) throw std::bad_alloc();
    return failed == 0;
}

} // namespace ostrel
