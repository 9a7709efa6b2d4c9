#pragma once

#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <memory>
#include <string>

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

// What libvips said about its latest failures, taken out of its error buffer (which is left empty),
// without the line breaks between its messages. For the log: the user sees our own message.
inline std::string takeError() {
    if (!startVips()) return {};
    std::string text = vips_error_buffer();
    vips_error_clear();
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace ostrel::vips
