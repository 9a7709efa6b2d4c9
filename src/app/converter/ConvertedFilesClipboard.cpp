/*
 * Builds a clipboard snapshot of the files, trims it to the size limit and writes what is left.
 */
#include "converter/ConvertedFilesClipboard.h"

#include "clip/CaptureRules.h"
#include "output/ConversionClipboard.h"
#include "paste/Paster.h"

namespace ostrel {

std::optional<ClipSnapshot> copyConvertedFiles(Pasteboard& pasteboard, const std::vector<std::filesystem::path>& files) {
    const CaptureRules rules(ConversionClipboard::maxImageBytes, {});
    ClipSnapshot snapshot = rules.trim(ConversionClipboard::snapshot(files));
    // Tested before clearAndWrite, so an empty result leaves the clipboard's earlier content in
    // place.
    if (snapshot.items.empty()) return std::nullopt;
    pasteboard.clearAndWrite(Paster::items(snapshot, false, true));
    return snapshot;
}

} // namespace ostrel
