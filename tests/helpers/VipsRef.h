#pragma once

// Small pieces for test helpers that call libvips directly.

#include "base/Bytes.h"
#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <stdexcept>
#include <string>

namespace ostrel::test {

// Holds one reference to a libvips image, given back when it goes.
struct VipsRef {
    VipsImage* image = nullptr;
    VipsRef() = default;
    VipsRef(const VipsRef&) = delete;
    VipsRef& operator=(const VipsRef&) = delete;
    ~VipsRef() {
        if (image) g_object_unref(image);
    }
};

// Starts libvips for writing a picture with this suffix (options may follow it): with the HEIF module
// for HEIF and AVIF alone, so that a test of a process that must not map that module can still make
// its other pictures.
inline void startVipsToWrite(const std::string& suffix) {
    const bool heif = suffix.starts_with(".heic") || suffix.starts_with(".heif") || suffix.starts_with(".avif");
    if (!(heif ? startVips() : startVipsBuiltIn())) throw std::runtime_error("libvips did not start");
}

// Throws with libvips' error message when a libvips call failed (returned non-zero).
inline void checkVips(int result, const char* what) {
    if (result != 0) {
        const std::string message = std::string(what) + ": " + vips_error_buffer();
        vips_error_clear();
        throw std::runtime_error(message);
    }
}

// The bytes of a buffer libvips wrote, which is given back.
inline Bytes takeBuffer(void* buffer, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    Bytes taken(bytes, bytes + length);
    g_free(buffer);
    return taken;
}

} // namespace ostrel::test
