/*
 * Offers and carries out conversions of sound files to M4A, WAV or AIFF. `offers` leaves out a
 * format that all the chosen files already have, and `run` hands the files to runEach, which
 * reports progress and calls `convert` for a file. From there M4A goes through a media source and
 * the export preset, while WAV and AIFF are written as PCM through the output writer. The stop
 * token is passed down along the way.
 */
#include "media/AudioConverter.h"

#include "media/MediaExport.h"
#include "media/MediaInfo.h"
#include "media/MediaSource.h"
#include "output/OutputWriter.h"
#include "registry/RunEach.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <set>

namespace ostrel {

namespace {

// The type identifiers of files that already are in `format`.
std::set<std::string> typesOf(AudioFormat format) {
    // Protected M4P files have a type of their own that is not listed, so M4A is still offered for
    // them and `convert` decides.
    switch (format) {
    case AudioFormat::m4a: return {"com.apple.m4a-audio"};
    case AudioFormat::wav: return {"com.microsoft.waveform-audio"};
    case AudioFormat::aiff: return {"public.aiff-audio", "public.aifc-audio"};
    }
    return {};
}

} // namespace

const InputKindSet& AudioConverter::accepts() const {
    static const InputKindSet kinds{InputKind::audio};
    return kinds;
}

bool AudioConverter::handles(const Conversion& conversion) const {
    return conversion.caseOf() == Conversion::Case::audio;
}

std::vector<ConversionOffer> AudioConverter::offers(const std::vector<InputFile>& files, std::stop_token) const {
    const OfferGroup group = files.size() == 1 ? OfferGroup::to : OfferGroup::eachTo;
    std::set<std::string> types;
    for (const InputFile& file : files) types.insert(file.typeIdentifier);
    std::vector<ConversionOffer> offers;
    for (AudioFormat format : allAudioFormats) {
        const std::set<std::string> already = typesOf(format);
        // std::includes needs sorted ranges, which std::set provides. One AIFF and one AIFC file
        // together suppress the AIFF offer; adding a WAV file brings it back. With no files the
        // empty set is included in every format, so nothing is offered.
        const bool allAlready = std::includes(already.begin(), already.end(), types.begin(), types.end());
        if (!allAlready) offers.emplace_back(Conversion::audio(format), group, std::string(title(format)));
    }
    return offers;
}

ConversionOutcome AudioConverter::run(const Conversion& conversion, const std::vector<InputFile>& files,
                                      const ConversionSettings& settings, const ProgressCallback& progress,
                                      std::stop_token stop) const {
    const std::optional<AudioFormat> format = conversion.audioFormat();
    // A conversion that carries no audio format gives an empty outcome without touching the files.
    if (!format) return {};
    return runEach(files, progress, [&](const InputFile& file, const FractionCallback& fraction) {
        return convert(file, *format, settings, fraction, stop);
    }, stop);
}

std::filesystem::path AudioConverter::convert(const InputFile& file, AudioFormat format,
                                              const ConversionSettings& settings, const FractionCallback& fraction,
                                              std::stop_token stop) const {
    const std::filesystem::path folder = OutputWriter::directory(file.url, settings.destination);
    const OutputWriter writer(*calls_);
    const std::string base = file.baseName();
    const std::string ext(fileExtension(format));

    if (format == AudioFormat::m4a) {
        try {
            const std::unique_ptr<MediaSource> source = MediaSource::open(file.url, stop);
            const std::optional<MediaInfo> info = source ? MediaInfo::of(*source) : std::nullopt;
            if (!info || !info->hasSound) {
                // Checked first because a stopped open can also leave no usable info, and a
                // cancellation must not be reported as unreadable audio.
                throwIfCancelled(stop);
                throw ConversionError::unreadableAudio();
            }
            // Sound is present but cannot be exported, so the user gets a different error from the
            // one for unreadable files.
            if (!info->isExportable) throw ConversionError::protectedMedia();
            return MediaExport::exportMedia(*source, ExportPreset::appleM4A, MediaFileType::appleM4A, ext, base, folder,
                                            fraction, writer);
        } catch (const DamagedMedia&) {
            // Covers damage found while opening, inspecting or exporting; other exceptions pass
            // through unchanged.
            throw ConversionError::unreadableAudio();
        }
    }

    // Only WAV and AIFF get here, since the M4A branch returns or throws. The folder is checked
    // before any decoding starts.
    writer.checkWritable(folder);
    // writePCM writes to the path the writer hands it, and its flag picks AIFF when true and WAV
    // when false.
    return writer.writeByName(
        [&](const std::filesystem::path& path) { writePCM(file.url, path, format == AudioFormat::aiff, fraction, stop); },
        base, ext, folder);
}

} // namespace ostrel
