#pragma once

#include "media/ExportPreset.h"
#include "output/OutputWriter.h"
#include "registry/Progress.h"
#include "vocabulary/InputFile.h"

#include <filesystem>
#include <stop_token>
#include <string_view>

namespace ostrel {

// The export driver: writes one media file anew under a preset into a temporary file, telling how
// far it is, then moves the result into the output folder under the first free name.
class MediaExport {
public:
    // True when the passthrough preset can write the file as MPEG-4: MP4 takes every stream of
    // moving pictures and of sound as it is.
    static bool passthroughCompatible(const std::filesystem::path& url, std::stop_token stop = {});

    // Exports `input` under `preset` as `type` and returns the saved file, named `base` with the
    // extension `ext` ("mp4" or "m4a") in `folder`. `progress` gets the fraction done about every
    // 0.2 s while the file is read, and 1.0 before the file is moved into place; every report comes
    // from the calling thread, before this returns. Cancelling stops the export at the next packet.
    //
    // Throws ConversionError: cannotWrite with "permission denied" when `folder` is not writable
    // (before anything is created); unreadableVideo or unreadableAudio (by the input's kind) when
    // the file cannot be opened or turns out damaged; protectedMedia for encrypted content;
    // encodingFailed with the extension in upper case when the export itself fails; the output
    // writer's errors when the move fails. Throws CancellationError when cancelled. No failure
    // leaves a file in the folder or the temporary folder.
    static std::filesystem::path exportMedia(const InputFile& input, ExportPreset preset, MediaFileType type,
                                             std::string_view ext, std::string_view base,
                                             const std::filesystem::path& folder, const FractionCallback& progress,
                                             std::stop_token stop, const OutputWriter& writer = OutputWriter());
};

} // namespace ostrel
