#include "history/HistoryModel.h"

#include "clip/ClipClassifier.h"
#include "clip/PasteboardType.h"
#include "image/RGBAThumbnail.h"
#include "text/Graphemes.h"
#include "text/TextPreview.h"
#include "text/UTF8.h"
#include "text/WhiteSpace.h"

namespace ostrel {

namespace {

// Titles longer than the limit were cut and end in "…"; they no longer hold the whole text.
bool isCutTitle(const ClipItem& item) { return countGraphemes(item.title) > ClipClassifier::titleLimit; }

PreviewContent textContent(const ClipItem& item, const ClipSnapshot& snapshot) {
    const auto bytes = snapshot.first(PasteboardType::plainText);
    if (!bytes) return {PreviewContent::Unavailable{}};
    // Read as capture read it: each ill-formed sequence shows as U+FFFD.
    const std::string text = toValidUTF8(*bytes);
    if (item.kind == ClipKind::link) {
        // The full address, also for a link too long for its title.
        if (auto url = URL::parse(trimmingWhiteSpace(text))) return {PreviewContent::Link{std::move(*url)}};
    }
    TextPreview preview = makeTextPreview(text);
    return {PreviewContent::Text{std::move(preview.shown), preview.lineCount, preview.characterCount,
                                 preview.looksLikeCode}};
}

PreviewContent imageContent(const ClipSnapshot& snapshot) {
    for (std::string_view type : PasteboardType::images) {
        const auto bytes = snapshot.first(type);
        if (!bytes) continue;
        const auto thumbnail = makeRGBAThumbnail(*bytes, HistoryModel::previewImageMaxPixels);
        if (!thumbnail) continue;
        const QImage view(thumbnail->pixels.data(), thumbnail->width, thumbnail->height, thumbnail->width * 4,
                          QImage::Format_RGBA8888);
        return {PreviewContent::Image{view.copy()}};
    }
    return {PreviewContent::Unavailable{}};
}

PreviewContent fileContent(const ClipSnapshot& snapshot) {
    std::vector<URL> urls;
    for (const Bytes& bytes : snapshot.all(PasteboardType::fileURL)) {
        const auto text = decodeUTF8(bytes);
        if (!text) continue;
        if (auto url = URL::parse(*text)) urls.push_back(std::move(*url));
    }
    if (urls.empty()) return {PreviewContent::Unavailable{}};
    return {PreviewContent::Files{std::move(urls)}};
}

} // namespace

PreviewContent HistoryModel::makePreview(const ClipItem& item, const ClipSnapshot& snapshot) {
    switch (item.kind) {
    case ClipKind::text:
    case ClipKind::link:
    case ClipKind::color:
        return textContent(item, snapshot);
    case ClipKind::image:
        return imageContent(snapshot);
    case ClipKind::file:
        return fileContent(snapshot);
    }
    return {PreviewContent::Unavailable{}};
}

void HistoryModel::loadPreview() {
    previewTask_.cancel();
    const std::uint64_t load = ++previewLoads_;

    const ClipItem* selected = selectedItem();
    if (selection_.isMultiple() || !selected) {
        setPreview(std::nullopt);
        return;
    }
    const ClipItem item = *selected;

    // Colours and links are shown from the title at once, without the store.
    if (item.kind == ClipKind::color) {
        if (const auto rgba = ClipClassifier::hexColorComponents(item.title)) {
            setPreview(PreviewContent{PreviewContent::Color{item.title, QColor::fromRgbF(static_cast<float>(rgba->r),
                                                                                         static_cast<float>(rgba->g),
                                                                                         static_cast<float>(rgba->b),
                                                                                         static_cast<float>(rgba->a))}});
            return;
        }
    }
    if (item.kind == ClipKind::link && !isCutTitle(item)) {
        if (auto url = URL::parse(item.title)) {
            setPreview(PreviewContent{PreviewContent::Link{std::move(*url)}});
            return;
        }
    }

    // Everything else after a pause, so that moving over the list fetches only where it stops. The
    // current preview stays until the new one is published.
    previewTask_ = scheduler_.after(previewDelay, [this, item, load] {
        store_.snapshot(item.id, this, [this, item, load](StoreResult<ClipSnapshot> snapshot) {
            if (!snapshot || load != previewLoads_) return;
            scheduler_.inBackground<PreviewContent>(
                Lane::previews, this,
                [item, snapshot = std::move(snapshot).value()] { return makePreview(item, snapshot); },
                [this, id = item.id, load](PreviewContent content) {
                    // Only the latest load publishes, and only while its entry has the focus.
                    if (load != previewLoads_ || selection_.focus() != id) return;
                    setPreview(std::move(content));
                });
        });
    });
}

} // namespace ostrel
