#pragma once

#include <vips/vips.h>

#include <memory>

namespace ostrel::vips {

// One reference to a libvips object, given back when the handle goes.
struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImageHandle = std::unique_ptr<VipsImage, Unref>;

// Runs a libvips operation that makes one image; an empty handle when it fails, with libvips' error
// buffer cleared.
template <typename Operation>
ImageHandle derive(VipsImage* in, Operation operation) {
    VipsImage* out = nullptr;
    if (operation(in, &out) != 0) {
        if (out) g_object_unref(out);
        vips_error_clear();
        return nullptr;
    }
    return ImageHandle(out);
}

} // namespace ostrel::vips
