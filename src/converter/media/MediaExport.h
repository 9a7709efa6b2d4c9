#pragma once

#include "media/ExportPreset.h"
#include "output/OutputWriter.h"
#include "registry/Progress.h"

#include <filesystem>
#include <string_view>

namespace ostrel {

class MediaSource;

// The export driver: writes one media file anew under a preset where nobody sees it yet, telling how
// far it is, then gives the result the first free name in the output folder.
class MediaExport {
public:
    // True when the passthrough preset can write the file as MPEG-4: MP4 takes every stream of
    // moving pictures and of sound as it is.
    static bool passthroughCompatible(const MediaSource& source);

    // Exports the open file under `preset` as `type` and returns the saved file, named `base` with
    // the extension `ext` ("mp4" or "m4a") in `folder`. The file is read from its start once, so
    // a source is exported once. `progress` gets the fraction done about every 0.2 s while the
    // file is read, and 1.0 before the file is moved into place; every report comes from the
    // calling thread, before this returns. The source's cancellation stops the export at the next
    // packet.
    //
    // Throws ConversionError: cannotWrite when `folder` is not writable (before anything is created);
    // protectedMedia for encrypted content; encodingFailed with the extension in upper case when the
    // export itself fails; the output writer's errors when the file cannot be made or placed. Throws
    // DamagedMedia when the file turns out damaged and CancellationError when cancelled. No failure
    // leaves a file behind.
    static std::filesystem::path exportMedia(MediaSource& source, ExportPreset preset, MediaFileType type,
                                             std::string_view ext, const OutputName& base,
                                             const std::filesystem::path& folder, const FractionCallback& progress,
                                             const OutputWriter& writer = OutputWriter());
};

} // namespace ostrel
