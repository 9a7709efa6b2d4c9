#pragma once

#include "document/PassedPicture.h"

#include <QHash>
#include <QImage>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace ostrel {

// The pictures of one document, whatever chunks it is read in: one budget of decoded bytes for all
// of them, and the pictures decoded so far under their names, so that a picture shown again is the
// image decoded the first time (counted once, and held once by the PDF).
class DocumentPictures {
public:
    explicit DocumentPictures(std::int64_t budget);

    // Takes `bytes` of the budget; false (and the document marked) when they do not fit.
    bool reserve(std::int64_t bytes);

    // True once a picture was left out for the budget.
    bool overLimits() const { return overLimits_; }

    // The picture kept under `name`; null when there is none.
    const QImage* find(const QUrl& name) const;
    void keep(const QUrl& name, const QImage& image);

    // Lets go of the pictures for which `unused` is true.
    void release(const std::function<bool(const QUrl&)>& unused);

    // How many pictures are kept.
    qsizetype kept() const { return pictures_.size(); }

    // A stand-in for `picture`, which a PDF is to hold as the JPEG data it came as, in place of a
    // decoded image: the document shows the stand-in (one pixel) at the picture's size, and the
    // typesetter puts the picture's own data where it is drawn. The picture is kept with it.
    QImage passOn(PassedPicture picture);

    // The picture `image` stands in for; null when it stands in for none.
    const PassedPicture* passedFor(const QImage& image) const;

private:
    std::int64_t bytesLeft_;
    bool overLimits_ = false;
    QHash<QUrl, QImage> pictures_;
    std::unordered_map<qint64, PassedPicture> passed_;  // by the cache key of their stand-ins
};

} // namespace ostrel
