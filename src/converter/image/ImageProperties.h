#pragma once

#include "base/Bytes.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct _VipsImage;

namespace ostrel {

// The properties of a picture as its file states them, keyed by libvips' metadata names: the pixel
// size, orientation, resolution, the Exif, XMP and IPTC blocks and Exif's own entries
// ("exif-ifd2-PixelXDimension", …), and the loader's remarks. The colour profile is not among them:
// it belongs to the pixels (`Image`).
class ImageProperties {
public:
    using Value = std::variant<bool, int, double, std::string, Bytes>;

    // The keys the pipeline reads or changes.
    static constexpr std::string_view pixelWidth = "width";
    static constexpr std::string_view pixelHeight = "height";
    static constexpr std::string_view bands = "bands";
    static constexpr std::string_view depth = "format";
    static constexpr std::string_view colorModel = "interpretation";
    static constexpr std::string_view hasAlpha = "has-alpha";
    static constexpr std::string_view colorProfile = "icc-profile-data";
    static constexpr std::string_view orientation = "orientation";
    static constexpr std::string_view xResolution = "xres";  // pixels per millimetre
    static constexpr std::string_view yResolution = "yres";
    static constexpr std::string_view resolutionUnit = "resolution-unit";  // "in" or "cm"
    static constexpr std::string_view loader = "vips-loader";
    static constexpr std::string_view exifData = "exif-data";
    static constexpr std::string_view xmpData = "xmp-data";
    static constexpr std::string_view exifOrientation = "exif-ifd0-Orientation";
    static constexpr std::string_view exifXResolution = "exif-ifd0-XResolution";
    static constexpr std::string_view exifYResolution = "exif-ifd0-YResolution";
    static constexpr std::string_view exifPixelXDimension = "exif-ifd2-PixelXDimension";
    static constexpr std::string_view exifPixelYDimension = "exif-ifd2-PixelYDimension";
    // The quality a lossy encoder is asked for, 0…1; ours, not libvips'.
    static constexpr std::string_view lossyCompressionQuality = "lossy-compression-quality";

    // Every property libvips holds for `image` (the pixel layout as `width`, `height`, `bands`,
    // `format` and `interpretation`, the resolution, and each metadata item), with `has-alpha`
    // telling whether it has an alpha band. The colour profile is left out.
    static ImageProperties of(_VipsImage* image);

    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string_view key, Value value) { values_[std::string(key)] = std::move(value); }
    void erase(std::string_view key);

    // The value under `key` when it is of that type; absent otherwise.
    std::optional<int> integer(std::string_view key) const;
    std::optional<double> real(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;

    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    bool empty() const { return values_.empty(); }

    bool operator==(const ImageProperties&) const = default;

private:
    std::map<std::string, Value, std::less<>> values_;
};

} // namespace ostrel
