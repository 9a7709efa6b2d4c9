#pragma once

#include "media/ExportPreset.h"
#include "media/FFmpegHandles.h"

#include <filesystem>
#include <vector>

namespace ostrel {

// A new MPEG-4 or M4A file being written: its streams are declared, then packets are written in
// any order (the sink interleaves them), then it is finished with its index at the front, so that
// playback over a network can start before the whole file has arrived. Every failure throws
// std::runtime_error; the caller removes the file.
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

    // Writes `packet`, whose times count in `timeBase`, into stream `index`. Takes the packet's data.
    void write(AVPacket* packet, int index, AVRational timeBase);

    // Writes the index and closes the file.
    void finish();

    // True when MP4 takes every one of `streams` as it is, with no encoding.
    static bool acceptsCopies(const std::vector<const AVStream*>& streams);

private:
    AVFormatContext* context_ = nullptr;
    bool begun_ = false;
};

} // namespace ostrel
