#include "document/DocumentPictures.h"

namespace ostrel {

DocumentPictures::DocumentPictures(std::int64_t budget) : bytesLeft_(budget) {}

bool DocumentPictures::reserve(std::int64_t bytes) {
    if (bytes < 0 || bytes > bytesLeft_) {
        overLimits_ = true;
        return false;
    }
    bytesLeft_ -= bytes;
    return true;
}

const QImage* DocumentPictures::find(const QUrl& name) const {
    const auto found = pictures_.constFind(name);
    return found == pictures_.constEnd() ? nullptr : &found.value();
}

void DocumentPictures::keep(const QUrl& name, const QImage& image) { pictures_.insert(name, image); }

void DocumentPictures::release(const std::function<bool(const QUrl&)>& unused) {
    pictures_.removeIf([&](const auto& entry) { return unused(entry.key()); });
}

} // namespace ostrel
