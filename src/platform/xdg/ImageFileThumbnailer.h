#pragma once

#include "xdg/FileThumbnailer.h"

#include <cstdint>

namespace ostrel {

// Thumbnails of the image files libvips reads (its untrusted loaders blocked, as everywhere), turned
// upright, within the limits every thumbnail keeps (image/ThumbnailLimits.h: the header is read
// first, and a picture that would decode too many pixels has none). Other files, and files larger
// than `maxFileBytes`, have none.
class ImageFileThumbnailer final : public FileThumbnailer {
public:
    static constexpr std::int64_t defaultMaxFileBytes = 64 * 1024 * 1024;

    explicit ImageFileThumbnailer(std::int64_t maxFileBytes = defaultMaxFileBytes) : maxFileBytes_(maxFileBytes) {}

    std::optional<QImage> thumbnail(const QString& path, int maxPixels) override;

private:
    std::int64_t maxFileBytes_;
};

} // namespace ostrel
