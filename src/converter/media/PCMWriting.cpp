// The audio converter's WAV and AIFF route: the sound decoded by the media library and written as
// integer PCM with libsndfile.
#include "media/AudioConverter.h"

#include "media/FilterChain.h"
#include "media/MediaSource.h"
#include "media/StreamDecoder.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <sndfile.h>

#include <algorithm>
#include <optional>

namespace ostrel {

namespace {

bool isLinearPCM(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_PCM_S8:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S8_PLANAR:
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_U16LE:
    case AV_CODEC_ID_PCM_U16BE:
    case AV_CODEC_ID_PCM_S16LE_PLANAR:
    case AV_CODEC_ID_PCM_S16BE_PLANAR:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_U24LE:
    case AV_CODEC_ID_PCM_U24BE:
    case AV_CODEC_ID_PCM_S24LE_PLANAR:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_U32LE:
    case AV_CODEC_ID_PCM_U32BE:
    case AV_CODEC_ID_PCM_S32LE_PLANAR:
    case AV_CODEC_ID_PCM_S64LE:
    case AV_CODEC_ID_PCM_S64BE:
    case AV_CODEC_ID_PCM_F16LE:
    case AV_CODEC_ID_PCM_F24LE:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64LE:
    case AV_CODEC_ID_PCM_F64BE: return true;
    default: return false;
    }
}

struct SoundFileClose {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// The PCM file being written, in 16-bit or 24-bit samples.
class PCMFile {
public:
    PCMFile(const std::filesystem::path& path, bool bigEndian, int bits, int rate, int channels)
        : format_(bigEndian ? "AIFF" : "WAV"), bits_(bits), channels_(channels) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = (bigEndian ? SF_FORMAT_AIFF : SF_FORMAT_WAV) | (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
        if (!sf_format_check(&info)) throw failed();
        file_.reset(sf_open(path.c_str(), SFM_WRITE, &info));
        if (!file_) throw failed();
    }

    // The sample format the media library hands over: 32-bit integers, written as 24 bits, or 16.
    const char* sampleFormat() const { return bits_ == 24 ? "s32" : "s16"; }

    void write(const AVFrame& frame) {
        if (frame.ch_layout.nb_channels != channels_) throw failed();
        const sf_count_t frames = frame.nb_samples;
        const sf_count_t written = bits_ == 24
                                       ? sf_writef_int(file_.get(), reinterpret_cast<const int*>(frame.data[0]), frames)
                                       : sf_writef_short(file_.get(), reinterpret_cast<const short*>(frame.data[0]), frames);
        if (written != frames) throw failed();
    }

    void close() {
        if (sf_close(file_.release()) != 0) throw failed();
    }

private:
    ConversionError failed() const { return ConversionError::encodingFailed(format_); }

    std::string format_;
    int bits_;
    int channels_;
    std::unique_ptr<SNDFILE, SoundFileClose> file_;
};

// The length of the stream in sample frames, as the file tells it; 0 when it does not.
std::int64_t lengthInFrames(const MediaSource& source, const AVStream& stream) {
    const int rate = stream.codecpar->sample_rate;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        return av_rescale_q(stream.duration, stream.time_base, AVRational{1, rate});
    }
    return static_cast<std::int64_t>(source.duration() * rate);
}

} // namespace

int AudioConverter::pcmBitDepth(const AVCodecParameters& source) {
    if (!isLinearPCM(source.codec_id)) return 16;
    const int bits = std::max(av_get_bits_per_sample(source.codec_id), source.bits_per_coded_sample);
    return bits >= 24 ? 24 : 16;
}

void AudioConverter::writePCM(const std::filesystem::path& from, const std::filesystem::path& to, bool bigEndian,
                              const FractionCallback& fraction, std::stop_token stop) {
    try {
        const std::unique_ptr<MediaSource> source = MediaSource::open(from, stop);
        if (!source || source->audioStream() < 0) {
            throwIfCancelled(stop);
            throw ConversionError::unreadableAudio();
        }
        const int index = source->audioStream();
        const AVStream& stream = *source->stream(index);
        source->keepOnly({index});
        StreamDecoder decoder(stream);

        PCMFile out(to, bigEndian, pcmBitDepth(*stream.codecpar), stream.codecpar->sample_rate,
                    stream.codecpar->ch_layout.nb_channels);
        const double length = static_cast<double>(std::max<std::int64_t>(lengthInFrames(*source, stream), 1));
        std::int64_t written = 0;
        std::optional<FilterChain> filters;
        const auto write = [&](AVFrame* frame) {
            out.write(*frame);
            written += frame->nb_samples;
            if (fraction) fraction(static_cast<double>(written) / length);
        };
        const auto take = [&](AVFrame* frame) {
            if (!filters) {
                filters.emplace(FilterChain::forAudio(*frame, stream.time_base,
                                                      std::string("aformat=sample_fmts=") + out.sampleFormat(),
                                                      pcmBufferFrames));
            }
            filters->push(frame);
            filters->drain(write);
        };

        const ffmpeg::Packet packet = ffmpeg::newPacket();
        while (source->read(packet.get())) {
            if (packet->stream_index == index) decoder.decode(packet.get(), take);
            av_packet_unref(packet.get());
        }
        decoder.decode(nullptr, take);
        if (filters) {
            filters->push(nullptr);
            filters->drain(write);
        }
        out.close();
    } catch (const DamagedMedia&) {
        throw ConversionError::unreadableAudio();
    } catch (const std::runtime_error&) {
        throw ConversionError::unreadableAudio();
    }
}

} // namespace ostrel
