#pragma once

#include "media/ExportPreset.h"
#include "media/FFmpegHandles.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace ostrel {

// A new MPEG-4 or M4A file being written: its streams are declared, then packets are written in
// any order (the sink interleaves them), then it is finished with its index at the front, so that
// playback over a network can start before the whole file has arrived. Every failure throws
// std::runtime_error; the caller removes the file.
//
// The file starts at zero whatever times its packets come with (camera clips and broadcast
// recordings start minutes or hours in): each stream tells when it begins to be shown, and every
// time is moved back by the earliest of these, so the streams keep their places against each other.
// Packets wait until every stream has told, or until `heldPackets` or `heldBytes` of them wait.
class MediaSink {
public:
    MediaSink(const std::filesystem::path& path, MediaFileType type);
    ~MediaSink();
    MediaSink(const MediaSink&) = delete;
    MediaSink& operator=(const MediaSink&) = delete;

    // True when encoders must put their set-up data in the stream's parameters.
    bool wantsGlobalHeader() const;

    // A stream that receives `input`'s packets unchanged, with its language, disposition and side
    // data (such as the display matrix); its index.
    int addCopy(const AVStream& input);
    // A stream that receives the packets of `encoder`, which is open; its index.
    int addEncoded(const AVCodecContext& encoder);

    // Takes over the file's tags (title, artist, …).
    void copyMetadata(const AVDictionary* tags);

    // Writes the header; call once every stream is added.
    void begin();

    // Stream `index` begins to be shown at `time`, counted in `timeBase`; a stream tells once, before
    // or with its first packet.
    void beginsAt(int index, std::int64_t time, AVRational timeBase);

    // Writes `packet`, whose times count in `timeBase`, into stream `index`. Takes the packet's data.
    void write(AVPacket* packet, int index, AVRational timeBase);

    // Writes the index and closes the file.
    void finish();

    // True when MP4 takes every one of `streams` as it is, with no encoding.
    static bool acceptsCopies(const std::vector<const AVStream*>& streams);

    static constexpr std::size_t heldPackets = 1024;
    static constexpr std::size_t heldBytes = 64u << 20;

private:
    // Fixes the time the file starts at from the streams that have told, and writes what waited.
    void settle();
    // Writes `packet`, in its stream's time base, moved back to the file's start.
    void put(AVPacket* packet);

    AVFormatContext* context_ = nullptr;
    bool begun_ = false;
    // When each stream begins, in microseconds, once it has told; then the earliest of them.
    std::vector<std::optional<std::int64_t>> begins_;
    std::optional<std::int64_t> origin_;
    std::vector<ffmpeg::Packet> held_;
    std::size_t heldSize_ = 0;
};

} // namespace ostrel
