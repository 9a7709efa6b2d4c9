#include "media/VideoConverter.h"

#include "media/MediaExport.h"
#include "media/MediaInfo.h"
#include "media/MediaSource.h"
#include "output/OutputWriter.h"
#include "registry/RunEach.h"
#include "input/UniformTypeTable.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>

namespace ostrel {

namespace {

// Only the first 15 seconds … once a movie is longer than this.
constexpr double longGIFNoteAfter = 15.05;

ExportPreset presetFor(VideoSize size) { return size == VideoSize::p1080 ? ExportPreset::p1080 : ExportPreset::p720; }

} // namespace

const InputKindSet& VideoConverter::accepts() const {
    static const InputKindSet kinds{InputKind::video};
    return kinds;
}

bool VideoConverter::handles(const Conversion& conversion) const {
    switch (conversion.caseOf()) {
    case Conversion::Case::videoToMP4:
    case Conversion::Case::videoResize:
    case Conversion::Case::videoToGIF:
    case Conversion::Case::extractAudio: return true;
    default: return false;
    }
}

std::vector<ConversionOffer> VideoConverter::offers(const std::vector<InputFile>& files, std::stop_token stop) const {
    std::vector<MediaInfo> infos;
    for (const InputFile& file : files) {
        if (stop.stop_requested()) return {};
        std::optional<MediaInfo> info = MediaInfo::load(file.url, stop);
        if (!info || !info->isExportable) return {};
        infos.push_back(*info);
    }
    if (infos.empty()) return {};

    const OfferGroup group = files.size() == 1 ? OfferGroup::to : OfferGroup::eachTo;
    const bool allHavePicture = std::all_of(infos.begin(), infos.end(), [](const MediaInfo& i) { return i.pictureSize.has_value(); });
    const bool allHaveSound = std::all_of(infos.begin(), infos.end(), [](const MediaInfo& i) { return i.hasSound; });
    std::vector<ConversionOffer> offers;
    if (allHavePicture) {
        const bool allMPEG4 = std::all_of(files.begin(), files.end(), [](const InputFile& f) { return f.typeIdentifier == TypeID::mpeg4; });
        if (!allMPEG4) offers.emplace_back(Conversion::videoToMP4(), group, "MP4");
        const bool anyLong = std::any_of(infos.begin(), infos.end(), [](const MediaInfo& i) { return i.duration > longGIFNoteAfter; });
        offers.emplace_back(Conversion::videoToGIF(), group, "GIF",
                            anyLong ? "Only the first 15 seconds go into the GIF, at most 480 px wide."
                                    : "At most 480 px wide, 10 frames a second, without sound.");
    }
    if (allHaveSound) offers.emplace_back(Conversion::extractAudio(), OfferGroup::soundOnly, "M4A");
    if (allHavePicture) {
        for (VideoSize size : allVideoSizes) {
            const bool smaller = std::any_of(infos.begin(), infos.end(), [size](const MediaInfo& i) { return isSmaller(size, *i.pictureSize); });
            if (smaller) offers.emplace_back(Conversion::videoResize(size), OfferGroup::videoSize, title(size));
        }
    }
    return offers;
}

ConversionOutcome VideoConverter::run(const Conversion& conversion, const std::vector<InputFile>& files,
                                      const ConversionSettings& settings, const ProgressCallback& progress,
                                      std::stop_token stop) const {
    return runEach(files, progress, [&](const InputFile& file, const FractionCallback& fraction) {
        return convert(file, conversion, settings, fraction, stop);
    }, stop);
}

std::filesystem::path VideoConverter::convert(const InputFile& file, const Conversion& conversion,
                                              const ConversionSettings& settings, const FractionCallback& fraction,
                                              std::stop_token stop) const {
    const std::filesystem::path folder = OutputWriter::directory(file.url, settings.destination);
    try {
        const std::unique_ptr<MediaSource> source = MediaSource::open(file.url, stop);
        const std::optional<MediaInfo> info = source ? MediaInfo::of(*source) : std::nullopt;
        if (!info) {
            throwIfCancelled(stop);
            throw ConversionError::unreadableVideo();
        }
        if (!info->isExportable) throw ConversionError::protectedMedia();
        return convert(*source, *info, file.baseName(), conversion, folder, fraction);
    } catch (const DamagedMedia&) {
        throw ConversionError::unreadableVideo();
    }
}

std::filesystem::path VideoConverter::convert(MediaSource& source, const MediaInfo& info, const std::string& base,
                                              const Conversion& conversion, const std::filesystem::path& folder,
                                              const FractionCallback& fraction) const {
    const OutputWriter writer(*calls_);
    switch (conversion.caseOf()) {
    case Conversion::Case::videoResize: {
        if (!info.pictureSize) throw ConversionError::noPicture();
        const VideoSize size = conversion.videoSize().value_or(VideoSize::p720);
        std::string tail = " ";
        tail += title(size);
        return MediaExport::exportMedia(source, presetFor(size), MediaFileType::mpeg4, "mp4", OutputName(base, tail),
                                        folder, fraction, writer);
    }
    case Conversion::Case::videoToMP4: {
        if (!info.pictureSize) throw ConversionError::noPicture();
        const ExportPreset preset =
            MediaExport::passthroughCompatible(source) ? ExportPreset::passthrough : ExportPreset::highestQuality;
        return MediaExport::exportMedia(source, preset, MediaFileType::mpeg4, "mp4", base, folder, fraction, writer);
    }
    case Conversion::Case::videoToGIF: {
        if (!info.pictureSize) throw ConversionError::noPicture();
        const Bytes bytes = gif(source, info.duration, *info.pictureSize, fraction);
        return writer.write(bytes, base, "gif", folder);
    }
    case Conversion::Case::extractAudio:
        if (!info.hasSound) throw ConversionError::noSound();
        return MediaExport::exportMedia(source, ExportPreset::appleM4A, MediaFileType::appleM4A, "m4a", base, folder,
                                        fraction, writer);
    default: break;
    }
    throw ConversionError::unreadableVideo();
}

} // namespace ostrel
