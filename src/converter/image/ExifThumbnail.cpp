/*
 * Parses the block with libexif, drops the thumbnail bytes and the entries of the second
 * directory, and serializes the rest. The input is returned when nothing needs removing or a step
 * yields no result, so callers get a block either way.
 */
#include "image/ExifThumbnail.h"

#include <libexif/exif-data.h>

#include <memory>
#include <vector>

namespace ostrel {

namespace {

struct MemUnref {
    void operator()(ExifMem* mem) const { exif_mem_unref(mem); }
};
struct DataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

} // namespace

Bytes exifWithoutThumbnail(const Bytes& exif) {
    if (exif.empty()) return exif;
    std::unique_ptr<ExifMem, MemUnref> mem(exif_mem_new_default());
    if (!mem) return exif;
    std::unique_ptr<ExifData, DataUnref> data(exif_data_new_mem(mem.get()));
    if (!data) return exif;
    // Read as it is: no entries added or "fixed", maker notes left alone.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    // Options steer parsing, so they are set before the data is loaded.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(data.get(), exif.data(), static_cast<unsigned int>(exif.size()));

    ExifContent* thumbnailDirectory = data->ifd[EXIF_IFD_1];
    // Returning the original here avoids a needless rewrite, and also covers input from which
    // nothing could be parsed.
    if (!data->data && (!thumbnailDirectory || thumbnailDirectory->count == 0)) return exif;
    if (data->data) {
        exif_mem_free(mem.get(), data->data);
        // Cleared so that saving writes no thumbnail and the destructor does not free it twice.
        data->data = nullptr;
        data->size = 0;
    }
    if (thumbnailDirectory) {
        // Removing an entry shifts the directory's own array, so the loop walks a copy of the
        // pointers.
        std::vector<ExifEntry*> entries(thumbnailDirectory->entries, thumbnailDirectory->entries + thumbnailDirectory->count);
        for (ExifEntry* entry : entries) exif_content_remove_entry(thumbnailDirectory, entry);
    }
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data.get(), &saved, &length);
    if (!saved || length == 0) return exif;
    Bytes result(saved, saved + length);
    // The saved buffer came from this allocator and must go back to it.
    exif_mem_free(mem.get(), saved);
    return result;
}

} // namespace ostrel
