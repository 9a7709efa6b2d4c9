#pragma once

#include "vocabulary/PictureSize.h"

#include <filesystem>
#include <optional>
#include <stop_token>

namespace ostrel {

class MediaSource;

// The facts about a video or sound file that the video and audio converters decide on.
struct MediaInfo {
    double duration = 0;                     // seconds; 0 when the file does not say
    std::optional<PictureSize> pictureSize;  // the displayed size of its moving picture, if it has one
    bool hasSound = false;                   // it has at least one sound stream
    bool isExportable = true;                // false for encrypted (copy protected) content

    // The facts of the file at `url`, or absent when it is not a media file of a format we offer,
    // has neither moving picture nor sound, or turns out damaged. A cover picture is not a moving
    // picture; a picture whose size is absurd counts as none. Absent too when `stop` is requested.
    static std::optional<MediaInfo> load(const std::filesystem::path& url, std::stop_token stop = {});

    // The facts of a file already open, from its header alone: encryption that only its packets
    // show is left for the reading to find (MediaSource::read). Absent when it has neither moving
    // picture nor sound.
    static std::optional<MediaInfo> of(const MediaSource& source);

    bool operator==(const MediaInfo&) const = default;
};

} // namespace ostrel
