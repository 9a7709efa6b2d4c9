#pragma once

#include "image/VipsHandle.h"

#include <filesystem>
#include <memory>

namespace ostrel::vips {

struct SourceUnref {
    void operator()(VipsSource* source) const { g_object_unref(source); }
};
using SourceHandle = std::unique_ptr<VipsSource, SourceUnref>;

// A picture file as libvips reads it: by its name alone. libvips takes a "[…]" tail of a name it is
// asked to open as loader options, and looks for the file without it ("photo[1]" opens "photo"), so
// a name only ever reaches it as a source's, whose loader is found from the bytes. Only a regular
// file is handed over: a FIFO would keep libvips waiting for a writer, and a device such as
// /dev/zero would feed it for ever. Empty, with the reason in libvips' error buffer, when it cannot
// be opened.
SourceHandle openPictureSource(const std::filesystem::path& file);

// The file's first picture, opened for its header: its pixels are decoded when they are read, with
// `access`, and a truncated file fails rather than reading as grey. Empty, with libvips' reason in its
// error buffer, when the file cannot be opened.
ImageHandle openPictureFile(const std::filesystem::path& file, VipsAccess access);

} // namespace ostrel::vips
