/*
 * Writes the packets of several streams into one MPEG-4 file, shifted so that the earliest
 * reported start becomes time zero. Streams are declared first with addCopy or addEncoded, then
 * come begin, the writes and finish. Each stream's start arrives through beginsAt; until all are
 * known or a holding limit is reached, write keeps packets back. settle then fixes the shared
 * origin and releases them through put, which later packets reach directly. acceptsCopies works
 * apart from this, trying streams on a throwaway output.
 */
#include "media/MediaSink.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ostrel {

namespace {

// The base of the times the streams begin at: microseconds.
constexpr AVRational microseconds{1, AV_TIME_BASE};

std::runtime_error writeFailed() { return std::runtime_error("The media file could not be written."); }

// "ipod" is FFmpeg's name for the muxer that writes M4A.
const char* muxerName(MediaFileType type) { return type == MediaFileType::mpeg4 ? "mp4" : "ipod"; }

// Without this a copied picture would lose its display matrix and be shown unturned.
void copySideData(const AVStream& from, AVStream& to) {
    for (int i = 0; i < from.nb_side_data; ++i) {
        const AVPacketSideData& side = from.side_data[i];
        std::uint8_t* data = av_stream_new_side_data(&to, side.type, side.size);
        if (!data) throw std::bad_alloc();
        std::memcpy(data, side.data, side.size);
    }
}

// Declares in `context` a stream that takes `input`'s packets as they are.
AVStream* declareCopy(AVFormatContext* context, const AVStream& input) {
    AVStream* out = avformat_new_stream(context, nullptr);
    if (!out) throw std::bad_alloc();
    if (avcodec_parameters_copy(out->codecpar, input.codecpar) < 0) throw std::bad_alloc();
    out->codecpar->codec_tag = 0;  // the container's own tag for the codec
    out->time_base = input.time_base;
    out->disposition = input.disposition;
    if (av_dict_copy(&out->metadata, input.metadata, 0) < 0) throw std::bad_alloc();
    copySideData(input, *out);
    return out;
}

// A seekable output that keeps nothing, for trying whether the container takes some streams.
int discard(void*, std::uint8_t*, int size) { return size; }
std::int64_t seekNowhere(void*, std::int64_t offset, int whence) {
    // A query for the size gets -1, meaning unknown; any other seek is reported as having
    // succeeded.
    return (whence & AVSEEK_SIZE) ? -1 : offset;
}

} // namespace

MediaSink::MediaSink(const std::filesystem::path& path, MediaFileType type) {
    ffmpeg::quietLog();
    // The explicit prefix keeps a path that contains a colon from being read as another protocol.
    const std::string url = "file:" + path.string();
    if (avformat_alloc_output_context2(&context_, nullptr, muxerName(type), url.c_str()) < 0 || !context_) {
        throw writeFailed();
    }
    // Moving the index to the front reopens the file: only as a plain file.
    if (av_opt_set(context_, "protocol_whitelist", "file", 0) < 0) throw writeFailed();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&context_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) throw writeFailed();
}

MediaSink::~MediaSink() {
    if (!context_) return;
    // Still open only if finish did not get as far as closing it, since avio_closep sets the
    // pointer to null.
    if (context_->pb) avio_closep(&context_->pb);
    avformat_free_context(context_);
}

bool MediaSink::wantsGlobalHeader() const { return (context_->oformat->flags & AVFMT_GLOBALHEADER) != 0; }

int MediaSink::addCopy(const AVStream& input) {
    const int index = declareCopy(context_, input)->index;
    // begins_ has one entry per stream in the order of declaration, so a stream's index also finds
    // its start. Both add methods must keep this in step.
    begins_.emplace_back();
    return index;
}

int MediaSink::addEncoded(const AVCodecContext& encoder) {
    AVStream* out = avformat_new_stream(context_, nullptr);
    if (!out) throw std::bad_alloc();
    if (avcodec_parameters_from_context(out->codecpar, &encoder) < 0) throw std::bad_alloc();
    out->time_base = encoder.time_base;
    begins_.emplace_back();
    return out->index;
}

void MediaSink::copyMetadata(const AVDictionary* tags) {
    if (av_dict_copy(&context_->metadata, tags, 0) < 0) throw std::bad_alloc();
}

void MediaSink::begin() {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int written = avformat_write_header(context_, &options);
    av_dict_free(&options);
    if (written < 0) throw writeFailed();
    begun_ = true;
}

void MediaSink::beginsAt(int index, std::int64_t time, AVRational timeBase) {
    std::optional<std::int64_t>& begins = begins_.at(static_cast<std::size_t>(index));
    // Only a stream's first report counts, and one that comes after the origin is settled no
    // longer moves it.
    if (!begins) begins = av_rescale_q(time, timeBase, microseconds);
}

void MediaSink::write(AVPacket* packet, int index, AVRational timeBase) {
    AVStream* stream = context_->streams[index];
    // The muxer may have replaced the stream's time base when the header was written, so times are
    // converted to the one it holds now.
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    packet->stream_index = index;
    // The byte position belonged to the source file and means nothing in this one.
    packet->pos = -1;
    if (origin_) {
        put(packet);
        return;
    }
    ffmpeg::Packet held = ffmpeg::newPacket();
    // The content moves into the held packet and leaves the caller's blank, ready for reuse.
    av_packet_move_ref(held.get(), packet);
    heldSize_ += static_cast<std::size_t>(held->size);
    held_.push_back(std::move(held));
    const bool allTold = std::all_of(begins_.begin(), begins_.end(), [](const auto& b) { return b.has_value(); });
    // The limits bound the memory used when some stream never reports a start, for instance
    // because it has no packets.
    if (allTold || held_.size() >= heldPackets || heldSize_ >= heldBytes) settle();
}

// One origin for all streams keeps them in step: with starts at 500000 and 700000 microseconds the
// origin is 500000, and the second stream still begins 0.2 s after the first. With no start
// reported the origin is 0 and times stay as they are.
void MediaSink::settle() {
    std::optional<std::int64_t> earliest;
    for (const std::optional<std::int64_t>& begins : begins_) {
        if (begins && (!earliest || *begins < *earliest)) earliest = begins;
    }
    origin_ = earliest.value_or(0);
    std::vector<ffmpeg::Packet> held = std::move(held_);
    held_.clear();
    heldSize_ = 0;
    for (const ffmpeg::Packet& packet : held) put(packet.get());
}

void MediaSink::put(AVPacket* packet) {
    // The origin is converted to the stream's own units: 500000 microseconds is 24000 in a base of
    // 1/48000, so a time of 72000 becomes 48000.
    const std::int64_t origin = av_rescale_q(*origin_, microseconds, context_->streams[packet->stream_index]->time_base);
    if (packet->pts != AV_NOPTS_VALUE) packet->pts -= origin;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts -= origin;
    if (av_interleaved_write_frame(context_, packet) < 0) throw writeFailed();
}

void MediaSink::finish() {
    if (!begun_) throw writeFailed();
    // A short file can end before every start is known or a limit is reached; its held packets
    // must go out before the trailer.
    if (!origin_) settle();
    if (av_write_trailer(context_) < 0) throw writeFailed();
    // Closing flushes buffered bytes, so a failure here means the file is incomplete.
    if (avio_closep(&context_->pb) < 0) throw writeFailed();
}

bool MediaSink::acceptsCopies(const std::vector<const AVStream*>& streams) {
    if (streams.empty()) return false;
    ffmpeg::quietLog();
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, muxerName(MediaFileType::mpeg4), nullptr) < 0) return false;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(4096));
    context->pb = buffer ? avio_alloc_context(buffer, 4096, 1, nullptr, nullptr, discard, seekNowhere) : nullptr;
    bool accepted = false;
    if (context->pb) {
        try {
            for (const AVStream* stream : streams) declareCopy(context, *stream);
            // Initialising the muxer is enough to learn whether it takes these codecs; no packet
            // is written.
            accepted = avformat_init_output(context, nullptr) >= 0;
        } catch (const std::bad_alloc&) {
            accepted = false;
        }
        // The buffer is freed through the context because the library may have swapped it for
        // another since it was handed over.
        av_freep(&context->pb->buffer);
        avio_context_free(&context->pb);
    } else {
        av_free(buffer);
    }
    avformat_free_context(context);
    return accepted;
}

} // namespace ostrel
