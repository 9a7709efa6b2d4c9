#include "image/XRGBJPEG.h"

#include "vocabulary/ConversionError.h"
#include "vocabulary/ImageFormat.h"

// jpeglib.h takes FILE and size_t as known.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <string>

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo's pixel layouts (JCS_EXT_BGRX, JCS_EXT_XRGB) are needed"
#endif

namespace ostrel {

namespace {

// The rows handed to libjpeg at once.
constexpr int rowsAtOnce = 16;

// libjpeg's errors, which jump back to where the writing began instead of ending the process; its
// warnings are not printed.
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];

    [[noreturn]] static void exit(j_common_ptr info) {
        auto* errors = reinterpret_cast<Errors*>(info->err);
        (*info->err->format_message)(info, errors->message);
        std::longjmp(errors->escape, 1);
    }
    static void print(j_common_ptr) {}
};

// Where libjpeg writes: a chunk that is appended to `bytes` whenever it is full, and at the end.
struct Destination {
    jpeg_destination_mgr manager;
    Bytes* bytes;
    std::array<JOCTET, 64 * 1024> chunk;

    static Destination& of(j_compress_ptr info) { return *reinterpret_cast<Destination*>(info->dest); }

    static void start(j_compress_ptr info) {
        Destination& self = of(info);
        self.manager.next_output_byte = self.chunk.data();
        self.manager.free_in_buffer = self.chunk.size();
    }
    // Leaves no object behind when it fails, as the error then jumps over this frame.
    static void keep(j_compress_ptr info, std::size_t length) {
        Destination& self = of(info);
        bool kept = true;
        try {
            self.bytes->insert(self.bytes->end(), self.chunk.begin(),
                               self.chunk.begin() + static_cast<std::ptrdiff_t>(length));
        } catch (...) {
            kept = false;
        }
        if (!kept) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    }
    static boolean full(j_compress_ptr info) {
        keep(info, of(info).chunk.size());
        start(info);
        return TRUE;
    }
    static void end(j_compress_ptr info) { keep(info, of(info).chunk.size() - of(info).manager.free_in_buffer); }
};

// Writes the JPEG; false when libjpeg gives up. libjpeg's errors jump out of here, so nothing in it
// has a destructor and nothing set after setjmp is read after the jump.
bool compress(jpeg_compress_struct& info, Errors& errors, Destination& destination, const XRGBRows& rows,
              int quality, int pixelsPerInch) {
    if (setjmp(errors.escape) != 0) return false;
    jpeg_create_compress(&info);
    info.dest = &destination.manager;
    info.image_width = static_cast<JDIMENSION>(rows.width);
    info.image_height = static_cast<JDIMENSION>(rows.height);
    info.input_components = 4;
    // A word 0x··RRGGBB is B, G, R, · in memory on a little-endian processor.
    info.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (quality >= 90) {
        info.comp_info[0].h_samp_factor = 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;  // dots per inch
    info.X_density = static_cast<UINT16>(pixelsPerInch);
    info.Y_density = static_cast<UINT16>(pixelsPerInch);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW batch[rowsAtOnce];
    while (info.next_scanline < info.image_height) {
        const JDIMENSION count = std::min<JDIMENSION>(rowsAtOnce, info.image_height - info.next_scanline);
        for (JDIMENSION i = 0; i < count; ++i) {
            // libjpeg only reads the rows, though its type says otherwise.
            batch[i] = const_cast<JSAMPROW>(rows.data + (info.next_scanline + i) * rows.stride);
        }
        jpeg_write_scanlines(&info, batch, count);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

Bytes XRGBJPEG::encode(const XRGBRows& rows, double quality, int pixelsPerInch) {
    const auto failed = [] { return ConversionError::encodingFailed(std::string(title(ImageFormat::jpeg))); };
    // libjpeg itself turns away a picture larger than a JPEG holds.
    if (!rows.data || rows.width < 1 || rows.height < 1 ||
        rows.stride < std::size_t{4} * static_cast<std::size_t>(rows.width)) {
        throw failed();
    }
    // libjpeg's own default when the quality is no number.
    const int writerQuality = std::isfinite(quality) ? std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100) : 75;

    Bytes bytes;
    jpeg_compress_struct info{};
    Errors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &Errors::exit;
    errors.manager.output_message = &Errors::print;
    Destination destination{};
    destination.bytes = &bytes;
    destination.manager.init_destination = &Destination::start;
    destination.manager.empty_output_buffer = &Destination::full;
    destination.manager.term_destination = &Destination::end;
    const bool written = compress(info, errors, destination, rows, writerQuality,
                                  std::clamp(pixelsPerInch, 1, 65535));
    jpeg_destroy_compress(&info);
    if (!written) throw failed().withDetail(errors.message);
    return bytes;
}

} // namespace ostrel
