#pragma once

#include "base/Bytes.h"
#include "clip/ClipSnapshot.h"
#include "clip/ClipSummary.h"
#include "image/PixelSize.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The red, green, blue and alpha components of a colour, each in 0…1.
struct ColorComponents {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    bool operator==(const ColorComponents&) const = default;
};

// Decides what a captured snapshot is (files, an image, a link, a colour or text) and derives the
// title, search text, image size, thumbnail and file count that the history shows and searches.
// Pure functions; they never throw.
namespace ClipClassifier {

// Titles longer than this many characters (grapheme clusters) are cut and get "…".
inline constexpr std::size_t titleLimit = 300;
// The search text of link, colour and text entries covers this many characters of the text.
inline constexpr std::size_t searchTextLimit = 20'000;
// Thumbnails are at most this many pixels on their longer side.
inline constexpr int thumbnailMaxPixels = 96;

// What the history stores for the snapshot, or absent when nothing in it can be classified (only a
// PDF, only a web URL representation, only white space, nothing at all).
std::optional<ClipSummary> summarize(const ClipSnapshot& snapshot);

// Folds text for searching: case, diacritics and width are ignored, with no locale.
std::string fold(std::string_view text);

// True for an http or https URL with a host and no white space anywhere.
bool isWebURL(std::string_view text);

// The components of "#rgb", "#rrggbb" or "#rrggbbaa" (hexadecimal digits in either case), else absent.
std::optional<ColorComponents> hexColorComponents(std::string_view text);

// True exactly when hexColorComponents yields a value.
bool isHexColor(std::string_view text);

// The stored pixel size of encoded image bytes, or absent when unreadable.
std::optional<PixelSize> pixelSize(const Bytes& image);

// A PNG of at most 96 pixels on the longer side with the orientation applied, or absent.
std::optional<Bytes> thumbnail(const Bytes& image);

// The text with every run of white space (line breaks and tabs included) made one space, and none
// at either end.
std::string collapseWhitespace(std::string_view text);

} // namespace ClipClassifier

} // namespace ostrel
