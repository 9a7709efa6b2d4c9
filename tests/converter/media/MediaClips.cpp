/*
 * Writes small media files for the tests with FFmpeg's libraries, and a few malformed ones that
 * its encoders would not give. `writeClip` hands a `ClipSpec` to a `ClipWriter`, which opens the
 * encoders and streams, writes the header, sends generated pictures and then the tone through
 * `drain` into the muxer, and closes with the trailer. The order matters: streams must exist
 * before the header, and their final time bases are known only after it. `writeRawStreams` skips
 * the encoders and stores given bytes as packets, while `spoilPicture` and `wavClaimingRate` work
 * on plain bytes.
 */
#include "MediaClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ostrel::test {

namespace {

// FFmpeg reports failure as a negative number; zero and positive results pass. `what` names the
// failed step in front of the library's own text.
void check(int result, const char* what) {
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

// Owns the codec context but not the stream, which belongs to the format context and is freed with
// it. Pass it by reference: a copy would free the same codec context twice.
struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&codec); }
};

// One encoded stream of the clip being written.
class ClipWriter {
public:
    ClipWriter(const std::filesystem::path& path, const ClipSpec& spec) : spec_(spec) {
        check(avformat_alloc_output_context2(&context_, nullptr, spec.muxer.c_str(), path.c_str()), "muxer");
        check(avio_open(&context_->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
    }
    // Also runs when `write` throws, so a half-written file is still closed. The file handle has
    // to be closed first, as freeing the format context does not do it. The encoders are members
    // and go after this body; their destructor does not touch the streams, which are gone by then.
    ~ClipWriter() {
        if (context_->pb) avio_closep(&context_->pb);
        avformat_free_context(context_);
    }

    // The order of the opening calls fixes the stream indexes: pictures, then sound, then the
    // cover, with absent ones leaving no gap. A clip with all three has its sound at index 1,
    // which tests rely on.
    void write() {
        if (spec_.frames > 0) openVideo();
        if (spec_.sampleRate > 0) openAudio();
        if (spec_.coverArt) addCover();
        AVDictionary* options = nullptr;
        if (spec_.indexFirst) av_dict_set(&options, "movflags", "+faststart", 0);
        for (const auto& [name, value] : spec_.muxerOptions) av_dict_set(&options, name.c_str(), value.c_str(), 0);
        if (spec_.encrypted) {
            av_dict_set(&options, "encryption_scheme", "cenc-aes-ctr", 0);
            av_dict_set(&options, "encryption_key", "00112233445566778899aabbccddeeff", 0);
            av_dict_set(&options, "encryption_kid", "ffeeddccbbaa99887766554433221100", 0);
        }
        // The call leaves in `options` those entries the muxer did not recognise, so a misspelt
        // name passes silently. The dictionary is freed before the result is checked, because
        // `check` may throw.
        const int header = avformat_write_header(context_, &options);
        av_dict_free(&options);
        check(header, "header");
        // The cover was encoded before the header, but packets are accepted only after it, hence
        // the wait in `coverPacket_`.
        if (coverPacket_) check(av_interleaved_write_frame(context_, coverPacket_.get()), "cover");
        if (spec_.frames > 0) writeVideo();
        if (spec_.sampleRate > 0) writeAudio();
        check(av_write_trailer(context_), "trailer");
    }

private:
    struct PacketFree {
        void operator()(AVPacket* p) const { av_packet_free(&p); }
    };
    struct FrameFree {
        void operator()(AVFrame* f) const { av_frame_free(&f); }
    };

    // Containers such as MP4 keep the codec's headers once in the file header instead of in the
    // stream. The flag asking for that must be set before the encoder opens, and the parameters
    // copied after, when the encoder has produced those headers.
    void open(Encoder& encoder, const AVCodec* codec) {
        if (context_->oformat->flags & AVFMT_GLOBALHEADER) encoder.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(encoder.codec, codec, nullptr), "encoder");
        encoder.stream = avformat_new_stream(context_, nullptr);
        check(avcodec_parameters_from_context(encoder.stream->codecpar, encoder.codec), "parameters");
        // Only a proposal: writing the header may replace it with a time base the container
        // prefers, which is why `drain` converts every timestamp.
        encoder.stream->time_base = encoder.codec->time_base;
    }

    void openVideo() {
        const AVCodec* codec = avcodec_find_encoder_by_name(spec_.videoCodec.c_str());
        if (!codec) throw std::runtime_error("no encoder " + spec_.videoCodec);
        video_.codec = avcodec_alloc_context3(codec);
        video_.codec->width = spec_.width;
        video_.codec->height = spec_.height;
        // Motion JPEG takes its 4:2:0 pictures in full range only.
        video_.codec->pix_fmt = codec->id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
        video_.codec->time_base = AVRational{1, spec_.fps};
        video_.codec->framerate = AVRational{spec_.fps, 1};
        // At most ten pictures from one key frame to the next, so a longer clip has several.
        video_.codec->gop_size = 10;
        open(video_, codec);
        if (spec_.rotation != 0) {
            // The matrix is nine 32-bit integers stored with the stream. It must be attached
            // before the header is written, which is where the container records it; the pixels
            // themselves stay unturned.
            auto* matrix = reinterpret_cast<std::int32_t*>(
                av_stream_new_side_data(video_.stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(std::int32_t) * 9));
            av_display_rotation_set(matrix, spec_.rotation);  // shown turned clockwise by that angle
        }
    }

    void openAudio() {
        const AVCodec* codec = avcodec_find_encoder_by_name(spec_.audioCodec.c_str());
        if (!codec) throw std::runtime_error("no encoder " + spec_.audioCodec);
        audio_.codec = avcodec_alloc_context3(codec);
        // Takes the first sample format the encoder lists, so the layout differs from codec to
        // codec: AAC wants planar floats, `pcm_s16le` packed 16-bit integers. `store` must know
        // each format that can turn up here.
        audio_.codec->sample_fmt = codec->sample_fmts[0];
        audio_.codec->sample_rate = spec_.sampleRate;
        av_channel_layout_default(&audio_.codec->ch_layout, spec_.channels);
        audio_.codec->time_base = AVRational{1, spec_.sampleRate};
        if (codec->id == AV_CODEC_ID_AAC) audio_.codec->bit_rate = 96000;
        open(audio_, codec);
    }

    // A 32 × 32 JPEG as the cover picture.
    void addCover() {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        // This encoder lives only until the function returns. Its stream stays behind in
        // `context_`, and the packet holds its own data, so neither is lost with it.
        Encoder cover;
        cover.codec = avcodec_alloc_context3(codec);
        cover.codec->width = 32;
        cover.codec->height = 32;
        cover.codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
        cover.codec->time_base = AVRational{1, 25};
        open(cover, codec);
        cover.stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
        std::unique_ptr<AVFrame, FrameFree> frame(picture(AV_PIX_FMT_YUVJ420P, 32, 32, 0));
        coverPacket_.reset(av_packet_alloc());
        check(avcodec_send_frame(cover.codec, frame.get()), "cover frame");
        // Ending the input at once makes the encoder release its single picture, even if it would
        // otherwise hold it back for more.
        check(avcodec_send_frame(cover.codec, nullptr), "cover end");
        check(avcodec_receive_packet(cover.codec, coverPacket_.get()), "cover packet");
        coverPacket_->stream_index = cover.stream->index;
        coverPacket_->flags |= AV_PKT_FLAG_KEY;
        // Zero means the same instant in every time base, so this packet needs no rescaling.
        coverPacket_->pts = coverPacket_->dts = 0;
    }

    // Draws the test picture in planar 4:2:0 and hands the frame to the caller, who must free it.
    // `k` changes nothing but the grey of the band.
    static AVFrame* picture(AVPixelFormat format, int width, int height, int k) {
        AVFrame* frame = av_frame_alloc();
        frame->format = format;
        frame->width = width;
        frame->height = height;
        check(av_frame_get_buffer(frame, 0), "picture");
        // BT.601 values of the band's grey, red and blue.
        const int grey = 16 + frameLevel(k) * 219 / 255;
        // Brightness has one value per pixel. Rows are stepped by `linesize`, which can be larger
        // than the width because of padding. At a height of 36 the band covers rows 0 to 11.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool band = y < height / 3;
                const bool left = x < width / 2;
                frame->data[0][y * frame->linesize[0] + x] = static_cast<std::uint8_t>(band ? grey : left ? 81 : 41);
            }
        }
        // The colour planes have one value for each 2 × 2 block, rounded up for odd sides: 65 × 37
        // pixels need 33 × 19 values. Doubling `x` and `y` brings them back to pixel positions, so
        // colour and brightness change at the same edges.
        for (int y = 0; y < (height + 1) / 2; ++y) {
            for (int x = 0; x < (width + 1) / 2; ++x) {
                const bool band = 2 * y < height / 3;
                const bool left = 2 * x < width / 2;
                frame->data[1][y * frame->linesize[1] + x] = static_cast<std::uint8_t>(band ? 128 : left ? 90 : 240);
                frame->data[2][y * frame->linesize[2] + x] = static_cast<std::uint8_t>(band ? 128 : left ? 240 : 110);
            }
        }
        return frame;
    }

    // Moves each packet the encoder has ready into the file. The loop ends on any non-zero result,
    // which covers both "needs more input" and "finished", so it serves after each frame and again
    // after the final flush.
    void drain(Encoder& encoder) {
        std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
        while (avcodec_receive_packet(encoder.codec, packet.get()) == 0) {
            // The 1 is counted in the encoder's time base, 1/fps, so it has to be set before the
            // rescaling below.
            if (packet->duration == 0 && &encoder == &video_) packet->duration = 1;  // one frame's time
            av_packet_rescale_ts(packet.get(), encoder.codec->time_base, encoder.stream->time_base);
            const double seconds = spec_.start + (&encoder == &audio_ ? spec_.soundAfter : 0);
            // The offset is added in stream units after rescaling. A start of 7 seconds with sound
            // 0.04 later gives 7,040,000 microseconds, or 310,464 units in a time base of 1/44100.
            const std::int64_t start = av_rescale_q(std::llround(seconds * AV_TIME_BASE), AVRational{1, AV_TIME_BASE}, encoder.stream->time_base);
            // The "no timestamp" value is an ordinary integer; adding to it would turn it into a
            // bogus time.
            if (packet->pts != AV_NOPTS_VALUE) packet->pts += start;
            if (packet->dts != AV_NOPTS_VALUE) packet->dts += start;
            packet->stream_index = encoder.stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, ready for the
            // next round. It also buffers and orders packets by time, which lets all pictures be
            // sent before any sound.
            check(av_interleaved_write_frame(context_, packet.get()), "write");
        }
    }

    void writeVideo() {
        for (int k = 0; k < spec_.frames; ++k) {
            std::unique_ptr<AVFrame, FrameFree> frame(picture(video_.codec->pix_fmt, spec_.width, spec_.height, k));
            // Counts frames, as the encoder's time base is 1/fps.
            frame->pts = k;
            check(avcodec_send_frame(video_.codec, frame.get()), "video frame");
            drain(video_);
        }
        // A null frame ends the input. Encoders such as libx264 hold pictures back to reorder
        // them, and without this the last ones would be missing.
        check(avcodec_send_frame(video_.codec, nullptr), "video end");
        drain(video_);
    }

    void writeAudio() {
        // AAC demands frames of a fixed size, while PCM encoders report 0 and accept any, so they
        // get 1024.
        const int chunk = audio_.codec->frame_size > 0 ? audio_.codec->frame_size : 1024;
        long done = 0;
        while (done < spec_.samples) {
            // The last frame may be shorter: 48000 samples in chunks of 1024 make 46 full frames
            // and one of 896.
            const int n = static_cast<int>(std::min<long>(chunk, spec_.samples - done));
            std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
            frame->format = audio_.codec->sample_fmt;
            frame->sample_rate = spec_.sampleRate;
            frame->nb_samples = n;
            check(av_channel_layout_copy(&frame->ch_layout, &audio_.codec->ch_layout), "layout");
            check(av_frame_get_buffer(frame.get(), 0), "samples");
            for (int i = 0; i < n; ++i) {
                // The phase is computed from the position in the whole clip, not in the frame, so
                // the tone runs on without a jump at frame borders. Half amplitude keeps it clear
                // of clipping.
                const double value = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(done + i) / spec_.sampleRate);
                for (int c = 0; c < spec_.channels; ++c) store(*frame, i, c, value);
            }
            frame->pts = done;
            check(avcodec_send_frame(audio_.codec, frame.get()), "audio frame");
            drain(audio_);
            done += n;
        }
        check(avcodec_send_frame(audio_.codec, nullptr), "audio end");
        drain(audio_);
    }

    // Writes sample `i` of channel `c`, given as a value from -1 to 1, in the frame's own format.
    // Planar formats have one plane per channel, packed ones interleave the channels in plane 0:
    // in stereo, sample 3 of channel 1 is slot 3 of plane 1 or slot 7 of plane 0.
    void store(AVFrame& frame, int i, int c, double value) const {
        const auto format = static_cast<AVSampleFormat>(frame.format);
        const bool planar = av_sample_fmt_is_planar(format);
        const int channels = spec_.channels;
        const int slot = planar ? i : i * channels + c;
        std::uint8_t* plane = frame.data[planar ? c : 0];
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16: reinterpret_cast<std::int16_t*>(plane)[slot] = static_cast<std::int16_t>(value * 32767); break;
        case AV_SAMPLE_FMT_S32: reinterpret_cast<std::int32_t*>(plane)[slot] = static_cast<std::int32_t>(value * 2147483647.0); break;
        case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(plane)[slot] = static_cast<float>(value); break;
        case AV_SAMPLE_FMT_DBL: reinterpret_cast<double*>(plane)[slot] = value; break;
        case AV_SAMPLE_FMT_U8: plane[slot] = static_cast<std::uint8_t>(128 + value * 127); break;
        // Reached when an encoder's first format is one not listed above; failing beats writing a
        // file with garbage sound.
        default: throw std::runtime_error("sample format");
        }
    }

    // A reference, so the spec must outlive the writer. `writeClip` uses the writer as a temporary
    // within one statement, which keeps to that.
    const ClipSpec& spec_;
    AVFormatContext* context_ = nullptr;
    Encoder video_;
    Encoder audio_;
    std::unique_ptr<AVPacket, PacketFree> coverPacket_;
};

} // namespace

// Gives 40, 90, 140 and 190 for frames 0 to 3 and starts over at frame 4, so neighbouring frames
// are told apart by steps of at least 50, but the level alone does not identify a frame in a
// longer clip.
int frameLevel(int k) { return 40 + (k * 50) % 200; }

ClipSpec clipWithSound(double seconds, const std::string& muxer) {
    ClipSpec spec;
    spec.muxer = muxer;
    // Uses the default `fps` of the spec: 0.3 seconds give 3 frames and 13,230 samples. Whoever
    // changes `fps` afterwards must set `frames` too, or the pictures last a different time than
    // the sound.
    spec.frames = static_cast<int>(std::lround(seconds * spec.fps));
    spec.sampleRate = 44100;
    spec.samples = std::lround(seconds * spec.sampleRate);
    return spec;
}

void writeClip(const std::filesystem::path& path, const ClipSpec& spec) {
    av_log_set_level(AV_LOG_QUIET);
    // The temporary writer is destroyed at the end of this statement, so the file is closed and
    // readable when the function returns.
    ClipWriter(path, spec).write();
}

namespace {

// Writes the given streams' packets, `bytes` each, into a new Matroska file.
void writeRawStreams(const std::filesystem::path& path, const std::vector<AVCodecParameters*>& streams,
                     const std::string& bytes, int packets) {
    AVFormatContext* context = nullptr;
    check(avformat_alloc_output_context2(&context, nullptr, "matroska", path.c_str()), "muxer");
    for (AVCodecParameters* parameters : streams) {
        AVStream* stream = avformat_new_stream(context, nullptr);
        check(avcodec_parameters_copy(stream->codecpar, parameters), "parameters");
        stream->time_base = AVRational{1, 1000};
    }
    check(avio_open(&context->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
    check(avformat_write_header(context, nullptr), "header");
    AVPacket* packet = av_packet_alloc();
    for (int k = 0; k < packets; ++k) {
        // Streams take turns inside each time step, so their packets enter the file with rising
        // times.
        for (unsigned s = 0; s < context->nb_streams; ++s) {
            // Needed for every packet, because the write below gives the previous buffer away.
            check(av_new_packet(packet, static_cast<int>(bytes.size())), "packet");
            std::memcpy(packet->data, bytes.data(), bytes.size());
            packet->stream_index = static_cast<int>(s);
            // Packet `k` begins at `k` × 100 ms. The stream's time base is read here, after the
            // header, as the muxer may have changed the one proposed above.
            packet->pts = packet->dts = av_rescale_q(k * 100, AVRational{1, 1000}, context->streams[s]->time_base);
            packet->duration = av_rescale_q(100, AVRational{1, 1000}, context->streams[s]->time_base);
            packet->flags |= AV_PKT_FLAG_KEY;
            check(av_interleaved_write_frame(context, packet), "write");
        }
    }
    av_packet_free(&packet);
    check(av_write_trailer(context), "trailer");
    avio_closep(&context->pb);
    avformat_free_context(context);
}

} // namespace

void writeSubtitlesOnly(const std::filesystem::path& path) {
    av_log_set_level(AV_LOG_QUIET);
    AVCodecParameters* subtitles = avcodec_parameters_alloc();
    subtitles->codec_type = AVMEDIA_TYPE_SUBTITLE;
    subtitles->codec_id = AV_CODEC_ID_SUBRIP;
    // The parameters are copied into the new stream, so the caller still owns its own set and
    // frees it afterwards.
    writeRawStreams(path, {subtitles}, "Hello", 5);
    avcodec_parameters_free(&subtitles);
}

void writeClaimedPictureSize(const std::filesystem::path& path, int width, int height) {
    av_log_set_level(AV_LOG_QUIET);
    AVCodecParameters* video = avcodec_parameters_alloc();
    video->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codec_id = AV_CODEC_ID_MPEG4;
    video->width = width;
    video->height = height;
    AVCodecParameters* sound = avcodec_parameters_alloc();
    sound->codec_type = AVMEDIA_TYPE_AUDIO;
    sound->codec_id = AV_CODEC_ID_PCM_S16LE;
    sound->sample_rate = 8000;
    sound->bits_per_coded_sample = 16;
    sound->block_align = 2;
    av_channel_layout_default(&sound->ch_layout, 1);
    // 1600 bytes are 800 mono samples of 16 bits, exactly the 100 ms each packet lasts at 8000
    // samples a second, so 20 packets make two seconds of sound. The video stream gets the same
    // bytes, which contain no MPEG-4 start code; its size stands in the container alone.
    writeRawStreams(path, {video, sound}, std::string(1600, '\x11'), 20);
    avcodec_parameters_free(&video);
    avcodec_parameters_free(&sound);
}

void spoilPicture(const std::filesystem::path& path, int index) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string start("\xFF\xD8\xFF", 3);
    std::size_t at = bytes.find(start);
    // Searching from `at + 1` steps past the marker just found. Running out of pictures leaves
    // `npos`, which ends the loop and leads to the exception below.
    for (int k = 0; k < index && at != std::string::npos; ++k) at = bytes.find(start, at + 1);
    const std::size_t end = at == std::string::npos ? at : bytes.find("\xFF\xD9", at);
    if (end == std::string::npos) throw std::runtime_error("no such picture in " + path.string());
    // Zeros replace the picture in place, including the two bytes of the end marker. The file
    // keeps its length, so the offsets in the container's index still point to the right places.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end + 2), '\0');
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string wavClaimingRate(int rate, int frames) {
    std::string wav;
    const auto put32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto put16 = [&wav](std::uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xff));
        wav.push_back(static_cast<char>(v >> 8));
    };
    const auto data = static_cast<std::uint32_t>(frames * 2);
    wav += "RIFF";
    // The RIFF length leaves out its own first 8 bytes: of the 44 header bytes 36 count, plus the
    // samples. For 100 frames `data` is 200, this field 236 and the whole file 244 bytes.
    put32(36 + data);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);  // integer PCM
    put16(1);  // one channel
    put32(static_cast<std::uint32_t>(rate));
    // Bytes per second must agree with the claimed rate: one channel of two bytes a sample.
    put32(static_cast<std::uint32_t>(rate * 2));
    put16(2);
    put16(16);
    wav += "data";
    put32(data);
    wav.append(data, '\x01');
    return wav;
}

} // namespace ostrel::test
