#pragma once

#include <cstdint>
#include <memory>

// libvips' image object; its header stays out of ours.
struct _VipsImage;

namespace ostrel {

// A picture held by libvips, shared by reference: copies of an `Image` are the same picture. Its
// pixels are either in memory or worked out as they are read (the pipeline says which).
class Image {
public:
    Image() = default;

    // Takes over one reference the caller holds.
    static Image adopt(_VipsImage* image);

    // The libvips image, still owned by this handle; null for an empty handle.
    _VipsImage* vips() const { return image_.get(); }

    int width() const;
    int height() const;
    int bands() const;

    // True when the picture has an alpha band (transparency), whatever its values.
    bool hasAlpha() const;

    // The bytes its pixels take in memory: width × height × bands × bytes a sample.
    std::int64_t bytes() const;

    explicit operator bool() const { return image_ != nullptr; }

private:
    std::shared_ptr<_VipsImage> image_;
};

} // namespace ostrel
