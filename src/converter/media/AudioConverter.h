#pragma once

#include "output/FileSystemCalls.h"
#include "registry/FileConverter.h"

#include <filesystem>

struct AVCodecParameters;

namespace ostrel {

// Converts sound files one by one: to M4A through the export driver, to WAV or AIFF by decoding the
// sound and writing it as integer PCM.
class AudioConverter final : public FileConverter {
public:
    // Sample frames decoded and written at a time on the PCM route.
    static constexpr int pcmBufferFrames = 65536;

    explicit AudioConverter(const FileSystemCalls& calls = FileSystemCalls::system()) : calls_(&calls) {}

    const InputKindSet& accepts() const override;
    // Every format but the one all the files already are in.
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const override;
    bool handles(const Conversion& conversion) const override;
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override;

    // Decodes the sound of `from` and writes it to `to` as interleaved integer PCM at the source's
    // rate and channels: AIFF when `bigEndian`, else WAV; 24 bits a sample when the source itself is
    // linear PCM of 24 bits or more, else 16. Reports the part written after each buffer of
    // `pcmBufferFrames`. Throws ConversionError (unreadableAudio; encodingFailed "WAV" or "AIFF")
    // or CancellationError; whatever it leaves at `to` is the caller's to remove.
    static void writePCM(const std::filesystem::path& from, const std::filesystem::path& to, bool bigEndian,
                         const FractionCallback& fraction, std::stop_token stop);

    // The bits a sample of the PCM written for a source stream with these parameters.
    static int pcmBitDepth(const AVCodecParameters& source);

private:
    std::filesystem::path convert(const InputFile& file, AudioFormat format, const ConversionSettings& settings,
                                  const FractionCallback& fraction, std::stop_token stop) const;

    const FileSystemCalls* calls_;
};

} // namespace ostrel
