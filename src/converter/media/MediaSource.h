#pragma once

#include "media/FFmpegHandles.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <vector>

namespace ostrel {

// The file turned out damaged while it was read: cut short, or unreadable from some point on.
class DamagedMedia : public std::runtime_error {
public:
    DamagedMedia() : std::runtime_error("The media file is damaged.") {}
};

// A media file opened for reading. Only the file itself is read: no other protocol is allowed (a
// link or playlist inside the file is never followed) and only the demultiplexers of the formats
// we offer may take it. Reading stops as soon as the run is cancelled.
class MediaSource {
public:
    // The demultiplexers that may open a file, as the library's comma-separated list.
    static const char* const allowedDemuxers;

    // The file opened and its streams examined; null when it is not a media file of a format we
    // offer or its streams cannot be read.
    static std::unique_ptr<MediaSource> open(const std::filesystem::path& path, std::stop_token stop = {});

    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    AVFormatContext* context() const { return context_; }
    AVStream* stream(int index) const { return context_->streams[index]; }

    // The first stream of moving pictures (a cover picture is not one) with a codec, or -1.
    int videoStream() const { return video_; }
    // The first sound stream with a codec, a sample rate and channels, or -1.
    int audioStream() const { return audio_; }
    // Every such stream of moving pictures and of sound, in file order.
    const std::vector<int>& mediaStreams() const { return media_; }

    // Seconds from the start of the file to its end; 0 when the file does not say.
    double duration() const;
    // The time of the file's first moment, in seconds.
    double startTime() const;

    // The run's cancellation, which the file's reads obey.
    const std::stop_token& stop() const { return stop_; }

    // Reads only the streams in `wanted` from now on; the others are skipped without being parsed.
    // Packets of other streams that were read ahead while the file was examined still come out.
    void keepOnly(const std::vector<int>& wanted);

    // The next packet, false at the end of the file. Throws DamagedMedia when the file is damaged,
    // ConversionError::protectedMedia for an encrypted packet and CancellationError when the run was
    // cancelled.
    bool read(AVPacket* packet);

private:
    MediaSource() = default;

    static int interrupted(void* self);

    AVFormatContext* context_ = nullptr;
    std::stop_token stop_;
    int video_ = -1;
    int audio_ = -1;
    std::vector<int> media_;
};

} // namespace ostrel
