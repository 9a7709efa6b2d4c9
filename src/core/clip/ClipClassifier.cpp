#include "clip/ClipClassifier.h"

#include "clip/PasteboardType.h"
#include "image/Thumbnail.h"
#include "text/AsciiCase.h"
#include "text/Folding.h"
#include "text/Graphemes.h"
#include "text/URL.h"
#include "text/UTF8.h"
#include "text/WhiteSpace.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ostrel::ClipClassifier {

namespace {

std::string limitedTitle(std::string title) {
    const std::string_view kept = prefixGraphemes(title, titleLimit);
    if (kept.size() == title.size()) return title;
    title.resize(kept.size());
    title += "\u2026";
    return title;
}

// The first plain text of the snapshot, trimmed; empty when there is none. Bytes that are not
// well-formed UTF-8 are read with U+FFFD in place of each ill-formed sequence, so such a copy is
// still recorded (its bytes are stored as they came).
std::string plainText(const ClipSnapshot& snapshot) {
    const auto bytes = snapshot.first(PasteboardType::plainText);
    if (!bytes) return {};
    const std::string text = toValidUTF8(*bytes);
    return std::string(trimmingWhiteSpace(text));
}

std::vector<URL> fileURLs(const ClipSnapshot& snapshot) {
    std::vector<URL> files;
    for (const Bytes& bytes : snapshot.all(PasteboardType::fileURL)) {
        const auto text = decodeUTF8(bytes);
        if (!text) continue;
        auto url = URL::parse(*text);
        if (url && url->isFileURL()) files.push_back(std::move(*url));
    }
    return files;
}

ClipSummary fileSummary(const std::vector<URL>& files) {
    std::string names;
    std::string paths;
    for (const auto& url : files) {
        if (!names.empty()) names += ", ";
        names += toValidUTF8(url.lastPathComponent());
        if (!paths.empty()) paths += '\n';
        paths += url.path();
    }
    ClipSummary summary;
    summary.kind = ClipKind::file;
    summary.title = limitedTitle(std::move(names));
    summary.searchText = fold(paths);
    summary.fileCount = static_cast<std::int64_t>(files.size());
    return summary;
}

ClipSummary imageSummary(const Bytes& image, const std::string& text) {
    const auto size = pixelSize(image);
    ClipSummary summary;
    summary.kind = ClipKind::image;
    summary.title = size ? "Image " + std::to_string(size->width) + " \u00D7 " + std::to_string(size->height) : "Image";
    summary.searchText = fold(text.empty() ? summary.title : summary.title + "\n" + text);
    if (size) {
        summary.imageWidth = size->width;
        summary.imageHeight = size->height;
    }
    summary.thumbnail = thumbnail(image);
    return summary;
}

ClipSummary textSummary(const std::string& text) {
    ClipSummary summary;
    summary.kind = isWebURL(text) ? ClipKind::link : isHexColor(text) ? ClipKind::color : ClipKind::text;
    summary.title = limitedTitle(collapseWhitespace(text));
    summary.searchText = fold(prefixGraphemes(text, searchTextLimit));
    return summary;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<ClipSummary> summarize(const ClipSnapshot& snapshot) {
    const std::string text = plainText(snapshot);

    const auto files = fileURLs(snapshot);
    if (!files.empty()) return fileSummary(files);

    for (std::string_view type : PasteboardType::images) {
        const auto image = snapshot.first(type);
        if (!image) continue;
        if (!text.empty() && !isWebURL(text)) break;  // text wins over a picture of it
        return imageSummary(*image, text);
    }

    if (!text.empty()) return textSummary(text);
    return std::nullopt;
}

std::string fold(std::string_view text) { return foldedForSearch(text); }

bool isWebURL(std::string_view text) {
    if (containsWhiteSpace(text)) return false;
    const auto url = URL::parse(text);
    if (!url || !url->scheme()) return false;
    const std::string scheme = asciiLowercase(*url->scheme());
    if (scheme != "http" && scheme != "https") return false;
    return url->host() && !url->host()->empty();
}

std::optional<ColorComponents> hexColorComponents(std::string_view text) {
    if (!text.starts_with('#')) return std::nullopt;
    const std::string_view digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return hexDigitValue(c) >= 0; })) return std::nullopt;

    std::string expanded;
    if (digits.size() == 3) {
        for (char c : digits) expanded += {c, c};
    } else {
        expanded = digits;
    }
    if (expanded.size() == 6) expanded += "FF";

    std::uint32_t value = 0;
    for (char c : expanded) value = value * 16 + static_cast<std::uint32_t>(hexDigitValue(c));
    const auto component = [value](int shift) { return static_cast<double>((value >> shift) & 0xFF) / 255.0; };
    return ColorComponents{component(24), component(16), component(8), component(0)};
}

bool isHexColor(std::string_view text) { return hexColorComponents(text).has_value(); }

std::optional<PixelSize> pixelSize(const Bytes& image) { return readPixelSize(image); }

std::optional<Bytes> thumbnail(const Bytes& image) { return makeThumbnailPNG(image, thumbnailMaxPixels); }

std::string collapseWhitespace(std::string_view text) { return collapsingWhiteSpace(text); }

} // namespace ostrel::ClipClassifier
