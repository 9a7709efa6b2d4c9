/*
 * Collects entries as owned copies, then has libzip write them into a growable memory source and
 * reads that source back. The order in finishing matters: the extra reference to the buffer is
 * taken before closing, and the bytes are read only after closing has written them. Every failure
 * path gives up what it still owns before throwing.
 */
#include "document/ZipWriter.h"

#include <zip.h>

#include <stdexcept>

namespace ostrel {

namespace {

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("zip: ") + what); }

// The whole content of an in-memory source.
Bytes contentOf(zip_source_t* source) {
    if (zip_source_open(source) != 0) fail("cannot reopen the archive");
    Bytes bytes;
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const zip_int64_t count = zip_source_read(source, chunk, sizeof chunk);
        if (count < 0) {
            zip_source_close(source);
            fail("cannot read the archive back");
        }
        if (count == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

void ZipWriter::add(std::string name, std::string_view content) { entries_.emplace_back(std::move(name), content); }

Bytes ZipWriter::finish() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer) fail("cannot make a buffer");
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(buffer);
        fail("cannot start the archive");
    }
    // The buffer outlives the archive, which is given up when it closes.
    zip_source_keep(buffer);
    for (const auto& [name, content] : entries_) {
        // The final 0 leaves the content owned by the entry list; libzip reads it only in
        // zip_close, so the list must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
        // A successful add hands the source to the archive; after a failure it must be freed here.
        // A duplicate name fails too, as overwriting is not requested.
        if (!data || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
            if (data) zip_source_free(data);
            zip_discard(archive);
            zip_source_free(buffer);
            fail("cannot add an entry");
        }
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        fail("cannot finish the archive");
    }
    try {
        Bytes bytes = contentOf(buffer);
        zip_source_free(buffer);
        return bytes;
    } catch (...) {
        zip_source_free(buffer);
        throw;
    }
}

} // namespace ostrel
