#pragma once

#include "xdg/FileThumbnailer.h"

#include <QColor>

#include <mutex>
#include <set>
#include <vector>

namespace ostrel {

// Thumbnails for tests: a red picture of 300 by 200 pixels for the paths in `withThumbnail`, none for
// the others, and a record of every request.
class FakeFileThumbnailer final : public FileThumbnailer {
public:
    std::set<QString> withThumbnail;

    std::optional<QImage> thumbnail(const QString& path, int maxPixels) override {
        const std::lock_guard lock(mutex_);
        requests_.push_back(path);
        lastMaxPixels_ = maxPixels;
        if (!withThumbnail.contains(path)) return std::nullopt;
        QImage image(300, 200, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }

    std::vector<QString> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    int lastMaxPixels() const {
        const std::lock_guard lock(mutex_);
        return lastMaxPixels_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QString> requests_;
    int lastMaxPixels_ = 0;
};

} // namespace ostrel
