/*
 * Opens pictures for libvips in two steps, a checked source and then an image on it, a null handle
 * passing on failure from either.
 */
#include "image/PictureFile.h"

#include <system_error>

namespace ostrel::vips {

SourceHandle openPictureSource(const std::filesystem::path& file) {
    if (!startVips()) return nullptr;
    std::error_code error;
    // With an error_code, a missing file gives false here instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
        vips_error("ostrel", "%s", "not a regular file");
        return nullptr;
    }
    return SourceHandle(vips_source_new_from_file(file.c_str()));
}

ImageHandle openPictureFile(const std::filesystem::path& file, VipsAccess access) {
    SourceHandle source = openPictureSource(file);
    if (!source) return nullptr;
    return ImageHandle(vips_image_new_from_source(source.get(), "", "access", access, "fail_on",
                                                  VIPS_FAIL_ON_TRUNCATED, nullptr));
}

} // namespace ostrel::vips
