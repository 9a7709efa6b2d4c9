/*
 * Reads media files back through FFmpeg and libsndfile, so that tests can check what was written
 * without relying on the converter's own report. The probe copies the facts of the container and
 * its streams, then reads the packets to the end and decodes the moving pictures to count them.
 * The box walker looks at nothing but the headers of an MPEG-4 file. The sound functions turn
 * libsndfile's packed format word into plain facts and, the other way round, build one to write a
 * tone.
 */
#include "MediaProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace ostrel::test {

// The names keep the streams' order in the file, which tests rely on when they compare with a list
// such as h264, aac.
std::vector<std::string> ProbedMedia::codecs() const {
    std::vector<std::string> names;
    for (const ProbedStream& s : streams) names.push_back(s.codec);
    return names;
}

namespace {

// The library frees through a pointer to the pointer and nulls it; here that is the by-value
// parameter, so the unique_ptr's own copy is not touched.
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
using Decoder = std::unique_ptr<AVCodecContext, CodecFree>;

// A decoder for a stream of moving pictures, or null for any other stream.
Decoder pictureDecoder(const AVStream& stream) {
    // Cover art is typed as video too but is a single still; without a decoder its frame count
    // stays 0.
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) return nullptr;
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) return nullptr;
    Decoder decoder(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) return nullptr;
    // The codec parameters do not carry the unit of the packets' times, so it is handed over
    // separately.
    decoder->pkt_timebase = stream.time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

// Sends `packet` (null: the end) and counts the frames that come out.
int decodedFrames(AVCodecContext& decoder, const AVPacket* packet, AVFrame* frame) {
    // The loop below empties the decoder after each send, so the next packet finds room.
    avcodec_send_packet(&decoder, packet);
    int count = 0;
    // Both "needs more input" and "end reached" are non-zero and end the loop. One packet may give
    // no picture yet, or several may come out at the end.
    while (avcodec_receive_frame(&decoder, frame) == 0) {
        ++count;
        av_frame_unref(frame);
    }
    return count;
}

} // namespace

std::optional<ProbedMedia> probeMedia(const std::filesystem::path& path) {
    AVFormatContext* context = nullptr;
    // On failure the library frees the context itself, so there is nothing to close on this path.
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<ProbedMedia> media;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        media.emplace();
        media->format = context->iformat->name;
        if (const AVDictionaryEntry* brand = av_dict_get(context->metadata, "major_brand", nullptr, 0)) {
            media->brand = brand->value;
        }
        // The container counts in microseconds: 2000000 becomes 2.0. An unknown duration is a
        // negative marker, which the comparison turns into 0.
        media->duration = context->duration > 0 ? static_cast<double>(context->duration) / AV_TIME_BASE : 0;
        // A start may rightly be zero or negative, so here the marker itself is compared, not the
        // sign.
        media->start = context->start_time != AV_NOPTS_VALUE ? static_cast<double>(context->start_time) / AV_TIME_BASE : 0;
        // Runs parallel to media->streams, with a null entry for a stream that is not decoded, so
        // that a packet's stream index fits both.
        std::vector<Decoder> decoders;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* s = context->streams[i];
            ProbedStream probed;
            // An unknown type has a null name, and a std::string must not be built from null.
            probed.type = av_get_media_type_string(s->codecpar->codec_type) ? av_get_media_type_string(s->codecpar->codec_type) : "";
            probed.codec = avcodec_get_name(s->codecpar->codec_id);
            probed.width = s->codecpar->width;
            probed.height = s->codecpar->height;
            probed.sampleRate = s->codecpar->sample_rate;
            probed.channels = s->codecpar->ch_layout.nb_channels;
            probed.cover = (s->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
            // Stream times count in the stream's own unit, not in microseconds: 129600 at 1/90000
            // s is 1.44 s.
            if (s->start_time != AV_NOPTS_VALUE) probed.start = static_cast<double>(s->start_time) * av_q2d(s->time_base);
            if (s->duration != AV_NOPTS_VALUE) probed.duration = static_cast<double>(s->duration) * av_q2d(s->time_base);
            if (const std::uint8_t* m = av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
                const double angle = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(m));
                // The angle is not a number when the matrix cannot be inverted; that counts as no
                // rotation.
                probed.rotation = std::isnan(angle) ? 0 : -angle;  // the library counts the other way
            }
            media->streams.push_back(probed);
            decoders.push_back(pictureDecoder(*s));
        }
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (av_read_frame(context, packet) >= 0) {
            const auto index = static_cast<std::size_t>(packet->stream_index);
            media->streams[index].packets++;
            if (decoders[index]) media->streams[index].frames += decodedFrames(*decoders[index], packet, frame);
            av_packet_unref(packet);
        }
        // Decoders hold pictures back to put them in display order. Without this end signal the
        // last ones would be missing from the count.
        for (std::size_t i = 0; i < decoders.size(); ++i) {
            if (decoders[i]) media->streams[i].frames += decodedFrames(*decoders[i], nullptr, frame);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avformat_close_input(&context);
    return media;
}

// A box starts with its length, header included, in four bytes and its name in the next four.
// Adding the length leads to the next box, so contents are skipped unread.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> names;
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(path));
    std::uint64_t at = 0;
    while (at + 8 <= size) {
        unsigned char header[16] = {};
        in.seekg(static_cast<std::streamoff>(at));
        // Near the end fewer than 16 bytes may be left. The zeroed header covers the rest, and a
        // box starting that late is the last one visited.
        in.read(reinterpret_cast<char*>(header), 16);
        std::uint64_t length = (std::uint64_t{header[0]} << 24) | (std::uint64_t{header[1]} << 16) |
                               (std::uint64_t{header[2]} << 8) | header[3];
        // A length of 1 means that the real one follows the name as eight bytes, high byte first.
        if (length == 1) {
            length = 0;
            for (int i = 8; i < 16; ++i) length = (length << 8) | header[i];
        }
        names.emplace_back(reinterpret_cast<char*>(header) + 4, 4);
        // Zero means that the box runs to the end of the file. Such a box is still named, but
        // adding zero would loop forever.
        if (length < 8) break;
        at += length;
    }
    return names;
}

std::optional<SoundFileFacts> readSoundFile(const std::filesystem::path& path) {
    // libsndfile wants the format zeroed before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    SoundFileFacts facts;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    facts.container = major == SF_FORMAT_WAV ? "WAV" : major == SF_FORMAT_AIFF ? "AIFF" : "other";
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: facts.bits = 8; break;
    case SF_FORMAT_PCM_16: facts.bits = 16; break;
    case SF_FORMAT_PCM_24: facts.bits = 24; break;
    case SF_FORMAT_PCM_32: facts.bits = 32; break;
    default: facts.bits = 0;
    }
    const int endian = info.format & SF_FORMAT_ENDMASK;
    // "File" order means the container's usual one, which is big-endian for AIFF and little-endian
    // for WAV.
    facts.bigEndian = endian == SF_ENDIAN_BIG || (endian == SF_ENDIAN_FILE && major == SF_FORMAT_AIFF);
    facts.rate = info.samplerate;
    facts.channels = info.channels;
    facts.frames = static_cast<long>(info.frames);
    sf_close(file);
    return facts;
}

// Bit depths other than 24 and 32 are written as 16. A file that cannot be created throws, so a
// test does not go on without its input.
void writeSoundFile(const std::filesystem::path& path, bool aiff, int bits, int rate, int channels, long frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = (aiff ? SF_FORMAT_AIFF : SF_FORMAT_WAV) |
                  (bits == 24 ? SF_FORMAT_PCM_24 : bits == 32 ? SF_FORMAT_PCM_32 : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(sf_strerror(nullptr));
    std::vector<double> chunk(static_cast<std::size_t>(4096 * channels));
    // Writes in blocks of at most 4096 frames: 10000 frames go out as 4096, 4096 and 1808.
    for (long done = 0; done < frames;) {
        const long n = std::min<long>(4096, frames - done);
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                // The phase follows the position in the whole file, so the tone runs on smoothly
                // from block to block. The channels carry the same half-scale 440 Hz sine.
                chunk[static_cast<std::size_t>(i * channels + c)] = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(done + i) / rate);
            }
        }
        sf_writef_double(file, chunk.data(), n);
        done += n;
    }
    sf_close(file);
}

} // namespace ostrel::test
