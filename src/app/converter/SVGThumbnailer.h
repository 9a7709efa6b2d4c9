#pragma once

#include "xdg/FileThumbnailer.h"

#include <cstdint>

namespace ostrel {

// Pictures of SVG drawings, drawn with Qt's SVG renderer at most `maxPixels` on their longer side,
// transparent where the drawing leaves them so. Files that are not drawings it can read, that declare
// no area, or that are larger than `maxFileBytes`, have none. Safe on any thread.
class SVGThumbnailer final : public FileThumbnailer {
public:
    static constexpr std::int64_t defaultMaxFileBytes = 16 * 1024 * 1024;

    explicit SVGThumbnailer(std::int64_t maxFileBytes = defaultMaxFileBytes) : maxFileBytes_(maxFileBytes) {}

    std::optional<QImage> thumbnail(const QString& path, int maxPixels) override;

private:
    std::int64_t maxFileBytes_;
};

} // namespace ostrel
