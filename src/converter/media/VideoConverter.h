#pragma once

#include "base/Bytes.h"
#include "media/ExportPreset.h"
#include "media/MediaTime.h"
#include "output/FileSystemCalls.h"
#include "registry/FileConverter.h"

#include <filesystem>
#include <vector>

namespace ostrel {

class MediaSource;
struct MediaInfo;

// Converts movies one by one: to MP4 (copied into the new container when it takes every stream,
// else encoded as H.264 and AAC), scaled down to 1080p or 720p, the first seconds to an animated
// GIF, or the sound alone to M4A.
class VideoConverter final : public FileConverter {
public:
    // The GIF path: at most the first 15 seconds, 10 frames a second, at most 480 pixels wide.
    static constexpr double gifMaxSeconds = 15.0;
    static constexpr double gifFrameRate = 10.0;
    static constexpr int gifMaxWidth = 480;
    // Seconds each GIF frame is shown, and how far after a frame's time the movie's first picture
    // may start and still be shown for it.
    static constexpr double gifFrameDelay = 0.1;
    static constexpr double gifTimeTolerance = 0.05;
    static constexpr std::int32_t gifTimescale = 600;

    explicit VideoConverter(const FileSystemCalls& calls = FileSystemCalls::system()) : calls_(&calls) {}

    const InputKindSet& accepts() const override;
    // Opens every file in turn; a file that is not readable or is copy protected leaves the whole
    // selection without offers.
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const override;
    bool handles(const Conversion& conversion) const override;
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override;

    // Converts one file and returns the file saved. Throws ConversionError (folderMissing,
    // unreadableVideo, protectedMedia, noPicture, noSound, the export's and the writer's errors) or
    // CancellationError.
    std::filesystem::path convert(const InputFile& file, const Conversion& conversion,
                                  const ConversionSettings& settings, const FractionCallback& fraction,
                                  std::stop_token stop) const;

    // The times of the GIF's frames for a movie of `duration` seconds: i/10 s for i from 0, as many
    // as whole tenths fit in the first 15 seconds, at least one (a movie under 0.2 s gives one).
    static std::vector<MediaTime> gifTimes(double duration);

    // The size of the GIF's frames for a picture displayed at `picture`: at most 480 wide, the
    // height in proportion, rounded to the nearest whole number, halves away from zero.
    static FrameSize gifFrameSize(PictureSize picture);

    // The GIF of the start of the open movie, whose duration and displayed picture size are given:
    // each frame the picture the movie shows at its time, counted from the start of the picture
    // stream, turned upright. A time past the movie's last picture repeats that picture; a time
    // before its first picture (by more than the tolerance) gets no frame, and the GIF then fails as
    // unreadableVideo. `fraction` grows by 1/count with each frame. The source's cancellation stops
    // it before the next frame. Throws ConversionError (unreadableVideo, protectedMedia,
    // encodingFailed "GIF") or CancellationError. Only one decoded picture and one GIF frame are
    // held at a time.
    static Bytes gif(MediaSource& source, double duration, PictureSize picture, const FractionCallback& fraction);

private:
    std::filesystem::path convert(MediaSource& source, const MediaInfo& info, const std::string& base,
                                  const Conversion& conversion, const std::filesystem::path& folder,
                                  const FractionCallback& fraction) const;

    const FileSystemCalls* calls_;
};

} // namespace ostrel
