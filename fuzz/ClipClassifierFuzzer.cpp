// Classifies snapshots read from arbitrary bytes (see ClipInput.h). Besides the sanitizers' findings
// it stops when a summary breaks what the history relies on: well-formed UTF-8 title and search
// text, a title of at most 300 characters and "…", file counts only for files, sizes and thumbnails
// only for images, and thumbnails no larger than 96 pixels.
#include "ClipInput.h"

#include "clip/ClipClassifier.h"
#include "image/VipsRuntime.h"
#include "text/Graphemes.h"
#include "text/UTF8.h"

#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ostrel::startVips();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrel;
    const ClipSnapshot snapshot = fuzz::readSnapshot(data, size);
    const auto summary = ClipClassifier::summarize(snapshot);
    if (!summary) return 0;

    require(isValidUTF8(summary->title));
    require(isValidUTF8(summary->searchText));
    require(countGraphemes(summary->title) <= ClipClassifier::titleLimit + 1);
    require((summary->kind == ClipKind::file) == (summary->fileCount > 0));
    if (summary->kind != ClipKind::image) {
        require(!summary->imageWidth && !summary->imageHeight && !summary->thumbnail);
    }
    require(summary->imageWidth.has_value() == summary->imageHeight.has_value());
    if (summary->thumbnail) {
        const auto thumbnailSize = ClipClassifier::pixelSize(*summary->thumbnail);
        require(thumbnailSize && thumbnailSize->width <= ClipClassifier::thumbnailMaxPixels &&
                thumbnailSize->height <= ClipClassifier::thumbnailMaxPixels);
    }
    return 0;
}
