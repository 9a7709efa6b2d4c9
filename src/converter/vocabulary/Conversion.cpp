/*
 * Hashes a conversion by its case and payload, and lists the conversions whose payloads come from
 * a fixed set.
 */
#include "vocabulary/Conversion.h"

namespace ostrel {

std::size_t Conversion::hash() const {
    Hasher hasher;
    // The case goes in first because payload types are shared: convert(png) adds 0 then 1,
    // pdfPages(png) adds 4 then 1.
    hasher.add(static_cast<int>(case_));
    std::visit(
        [&hasher](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, SizeLimit>) {
                hasher.add(value.bytes);
            } else if constexpr (!std::is_same_v<T, std::monostate>) {
                // The remaining payloads are enums; a new payload type that can't be cast to int
                // needs a branch of its own, or this won't compile.
                hasher.add(static_cast<int>(value));
            }
        },
        payload_);
    return hasher.value();
}

const std::vector<Conversion>& everyConversion() {
    // The first call fills the static and later calls return the same vector, so callers can hold
    // on to the reference.
    static const std::vector<Conversion> all = [] {
        std::vector<Conversion> list;
        for (ImageFormat format : allImageFormats) list.push_back(Conversion::convert(format));
        for (const SizeLimit& limit : SizeLimit::presets()) list.push_back(Conversion::fitUnder(limit));
        list.push_back(Conversion::combinePDF());
        list.push_back(Conversion::animatedGIF());
        for (ImageFormat format : allImageFormats) list.push_back(Conversion::pdfPages(format));
        list.push_back(Conversion::pdfToWord());
        list.push_back(Conversion::videoToMP4());
        for (VideoSize size : allVideoSizes) list.push_back(Conversion::videoResize(size));
        list.push_back(Conversion::videoToGIF());
        list.push_back(Conversion::extractAudio());
        for (AudioFormat format : allAudioFormats) list.push_back(Conversion::audio(format));
        for (DocumentOutput output : allDocumentOutputs) list.push_back(Conversion::document(output));
        return list;
    }();
    return all;
}

} // namespace ostrel
