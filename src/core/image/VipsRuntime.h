#pragma once

#include "base/Bytes.h"

#include <filesystem>

namespace ostrel {

// libvips, started once per process with the loaders and savers built into it and none of its plug-in
// modules: ImageMagick, poppler, OpenSlide, libjxl and libheif stay out of the process (their loaders,
// but for libheif's, are ones libvips does not trust with hostile input). Of the built-in loaders, those
// that are not fuzzed for untrusted input (SVG, PPM, FITS, …) are blocked. Its operation cache is off
// (every image we decode is decoded once) and it runs two worker threads (unless VIPS_CONCURRENCY
// says otherwise). The environment is left as it was found. Safe to call from any thread; false when
// libvips could not start.
bool startVipsBuiltIn();

// What the converter needs: startVipsBuiltIn, and libvips's HEIF module (libheif), the one plug-in
// whose loader libvips trusts, so that HEIF and AVIF are read and HEIC written. False when libvips
// could not start; a missing HEIF module only leaves those formats out.
bool startVips();

// What decoding the encoded picture in `picture` needs, for a program that decodes pictures any
// application may offer (the tray's thumbnails and sizes): startVipsBuiltIn, and the HEIF module only
// when the bytes begin as a HEIF file does, so a program that never meets a HEIF picture never maps
// libheif and its codecs.
bool startVipsFor(const Bytes& picture);

// The folder of libvips's plug-in modules: beside the libvips library this process runs, named after its
// version ("vips-modules-8.14"), where libvips itself looks for them. Empty when it cannot be told.
std::filesystem::path vipsModuleFolder();

} // namespace ostrel
