#include "document/DocumentPictures.h"

namespace ostrel {

DocumentPictures::DocumentPictures(std::int64_t budget) : bytesLeft_(budget) {}

bool DocumentPictures::reserve(std::int64_t bytes) {
    // Negative sizes would enlarge the budget. With 4 bytes left, 5 are refused and take nothing,
    // so 4 still fit, but the mark stays.
    if (bytes < 0 || bytes > bytesLeft_) {
        overLimits_ = true;
        return false;
    }
    bytesLeft_ -= bytes;
    return true;
}

const QImage* DocumentPictures::find(const QUrl& name) const {
    const auto found = pictures_.constFind(name);
    // Points into the hash, so use it before the next `keep` or `release`.
    return found == pictures_.constEnd() ? nullptr : &found.value();
}

void DocumentPictures::keep(const QUrl& name, const QImage& image) { pictures_.insert(name, image); }

void DocumentPictures::release(const std::function<bool(const QUrl&)>& unused) {
    // Gives no bytes back to the budget.
    pictures_.removeIf([&](const auto& entry) { return unused(entry.key()); });
}

QImage DocumentPictures::passOn(PassedPicture picture) {
    QImage standIn(1, 1, QImage::Format_RGB32);
    standIn.fill(Qt::lightGray);
    // The key is taken after `fill`, since changing an image changes its key; unchanged copies
    // share it.
    passed_.emplace(standIn.cacheKey(), std::move(picture));
    return standIn;
}

const PassedPicture* DocumentPictures::passedFor(const QImage& image) const {
    if (image.isNull()) return nullptr;
    const auto found = passed_.find(image.cacheKey());
    return found == passed_.end() ? nullptr : &found->second;
}

} // namespace ostrel
