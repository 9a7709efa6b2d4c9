#include "media/MediaSource.h"

#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <system_error>
#include <string>
#include <string_view>

namespace ostrel {

// QuickTime and MPEG-4 (with M4A and 3GPP), Matroska and WebM, AVI, MPEG program and transport
// streams, raw MPEG video, Ogg, Flash video, Windows Media, DV, and the sound formats MP3, AAC,
// AC-3, E-AC-3, WAV and Wave64, AIFF, CAF, Sun audio, FLAC and AMR. Playlists, concatenation
// scripts and image sequences are left out on purpose: they name other files or addresses.
const char* const MediaSource::allowedDemuxers =
    "mov,matroska,avi,mpeg,mpegts,mpegvideo,ogg,flv,asf,dv,"
    "mp3,aac,ac3,eac3,wav,w64,aiff,caf,au,flac,amr,amrnb,amrwb";

namespace {

bool isCoverPicture(const AVStream* stream) { return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; }

bool isMovingPicture(const AVStream* stream) {
    const AVCodecParameters* p = stream->codecpar;
    return p->codec_type == AVMEDIA_TYPE_VIDEO && p->codec_id != AV_CODEC_ID_NONE && !isCoverPicture(stream);
}

bool isSound(const AVStream* stream) {
    const AVCodecParameters* p = stream->codecpar;
    return p->codec_type == AVMEDIA_TYPE_AUDIO && p->codec_id != AV_CODEC_ID_NONE && p->sample_rate > 0 &&
           p->ch_layout.nb_channels > 0;
}

} // namespace

int MediaSource::interrupted(void* self) { return static_cast<MediaSource*>(self)->stop_.stop_requested() ? 1 : 0; }

std::unique_ptr<MediaSource> MediaSource::open(const std::filesystem::path& path, std::stop_token stop) {
    // Opening a FIFO would wait for a writer where the interrupt callback cannot reach, and a device
    // would be read for ever: only regular files are opened.
    std::error_code notRegular;
    if (!std::filesystem::is_regular_file(path, notRegular)) return nullptr;
    ffmpeg::quietLog();
    std::unique_ptr<MediaSource> source(new MediaSource());
    source->stop_ = std::move(stop);
    AVFormatContext* context = avformat_alloc_context();
    if (!context) throw std::bad_alloc();
    context->interrupt_callback = AVIOInterruptCB{&MediaSource::interrupted, source.get()};

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", allowedDemuxers, 0);
    // The "file:" prefix keeps a name such as "concat:a|b" or "http:x" a plain file name.
    const std::string url = "file:" + std::filesystem::absolute(path).string();
    const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return nullptr;  // avformat_open_input frees the context when it fails
    source->context_ = context;
    if (avformat_find_stream_info(context, nullptr) < 0) return nullptr;

    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const int index = static_cast<int>(i);
        if (isMovingPicture(stream)) {
            if (source->video_ < 0) source->video_ = index;
            source->media_.push_back(index);
        } else if (isSound(stream)) {
            if (source->audio_ < 0) source->audio_ = index;
            source->media_.push_back(index);
        }
    }
    return source;
}

MediaSource::~MediaSource() {
    if (context_) avformat_close_input(&context_);
}

double MediaSource::duration() const {
    if (context_->duration == AV_NOPTS_VALUE || context_->duration <= 0) return 0;
    return ffmpeg::seconds(context_->duration, AVRational{1, AV_TIME_BASE});
}

double MediaSource::startTime() const {
    if (context_->start_time == AV_NOPTS_VALUE) return 0;
    return ffmpeg::seconds(context_->start_time, AVRational{1, AV_TIME_BASE});
}

void MediaSource::keepOnly(const std::vector<int>& wanted) {
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        bool keep = false;
        for (int w : wanted) keep = keep || w == static_cast<int>(i);
        context_->streams[i]->discard = keep ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

bool MediaSource::read(AVPacket* packet) {
    throwIfCancelled(stop_);
    const int result = av_read_frame(context_, packet);
    if (result == AVERROR_EOF) {
        // QuickTime and MPEG-4 files list where each sample lies: reaching the end of the file while
        // reading one means the file was cut short. (Other formats are read to their end.)
        const bool indexed = std::string_view(context_->iformat->name).starts_with("mov,");
        if (indexed && context_->pb && avio_feof(context_->pb)) throw DamagedMedia();
        return false;
    }
    if (result < 0) {
        throwIfCancelled(stop_);
        throw DamagedMedia();
    }
    if (packet->flags & AV_PKT_FLAG_CORRUPT) {
        av_packet_unref(packet);
        throw DamagedMedia();
    }
    if (av_packet_get_side_data(packet, AV_PKT_DATA_ENCRYPTION_INFO, nullptr)) {
        av_packet_unref(packet);
        throw ConversionError::protectedMedia();
    }
    return true;
}

} // namespace ostrel
