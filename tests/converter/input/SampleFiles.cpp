/*
 * Makes small sample files in memory, or on disk for the zip, so that tests need no stored
 * samples. Images are encoded by libvips and the zip is written by libzip; both report failure by
 * throwing. The other formats are put together from text or from bytes appended in file order,
 * with small helpers for each byte order. Several hold just enough structure to be recognised and
 * have no real content.
 */
#include "SampleFiles.h"

#include "image/VipsRuntime.h"

#include <vips/vips.h>
#include <zip.h>

#include <cstring>
#include <stdexcept>

namespace ostrel::test {

// Encodes a black picture of 8 by 6 pixels with three bands; the suffix alone picks the format.
Bytes vipsImage(const std::string& suffix) {
    if (!startVips()) throw std::runtime_error("libvips did not start");
    VipsImage* black = nullptr;
    if (vips_black(&black, 8, 6, "bands", 3, nullptr) != 0) throw std::runtime_error("vips_black");
    void* buffer = nullptr;
    std::size_t length = 0;
    const int status = vips_image_write_to_buffer(black, suffix.c_str(), &buffer, &length, nullptr);
    // Released before the status is looked at, so the image is freed whether or not encoding
    // worked.
    g_object_unref(black);
    if (status != 0) throw std::runtime_error("cannot encode " + suffix);
    // The encoded buffer belongs to GLib, so its bytes are copied out before g_free.
    Bytes bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return bytes;
}

// The declaration and the comment come before the root element, so a reader has to look past them
// to find "<svg".
Bytes svgDrawing() {
    return toBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!-- a square -->\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                   "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>\n");
}

Bytes pdfDocument() {
    return toBytes("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                   "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
}

namespace {

// Lowest byte first: 236 becomes EC 00 00 00.
void put32le(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16le(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Highest byte first: 46 becomes 00 00 00 2E.
void put32be(Bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putText(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }

} // namespace

Bytes wavSound() {
    Bytes b;
    const std::uint32_t samples = 100;
    putText(b, "RIFF");
    // Counts what follows this field: 4 bytes for "WAVE", 24 for the fmt chunk, 8 for the data
    // header and 200 of samples, 236 in all.
    put32le(b, 36 + samples * 2);
    putText(b, "WAVEfmt ");
    put32le(b, 16);
    put16le(b, 1);       // PCM
    put16le(b, 1);       // mono
    put32le(b, 8000);    // sample rate
    // 8000 samples a second times the 2 bytes of a block.
    put32le(b, 16000);   // byte rate
    put16le(b, 2);       // block align
    put16le(b, 16);      // bits
    putText(b, "data");
    put32le(b, samples * 2);
    b.resize(b.size() + samples * 2, 0);
    return b;
}

Bytes aiffSound() {
    Bytes b;
    putText(b, "FORM");
    // 4 bytes for "AIFF", 26 for the COMM chunk and 16 for the SSND chunk. Both chunk bodies are
    // zeros, so only the layout is real.
    put32be(b, 46);
    putText(b, "AIFFCOMM");
    put32be(b, 18);
    b.resize(b.size() + 18, 0);
    putText(b, "SSND");
    put32be(b, 8);
    b.resize(b.size() + 8, 0);
    return b;
}

Bytes mp3Sound() {
    Bytes b;
    putText(b, "ID3");
    // Completes a ten-byte tag header whose size field is zero, so the sound frame follows at
    // once.
    b.insert(b.end(), {4, 0, 0, 0, 0, 0, 0});
    b.insert(b.end(), {0xFF, 0xFB, 0x90, 0x64});
    b.resize(b.size() + 413, 0);
    return b;
}

// The size covers four fields of 4 bytes plus the compatible brands: 16 with none, 24 with two.
// Brands are written as given, without padding, so each must be exactly four characters long.
Bytes isoMedia(const std::string& majorBrand, const std::string& compatibleBrands) {
    Bytes b;
    put32be(b, static_cast<std::uint32_t>(16 + compatibleBrands.size()));
    putText(b, "ftyp");
    putText(b, majorBrand);
    put32be(b, 0);
    putText(b, compatibleBrands);
    put32be(b, 8);
    putText(b, "free");
    return b;
}

Bytes oleWordDocument() {
    // A compound file header (version 3, 512-byte sectors) whose first directory sector, sector 1,
    // lists the root entry and the WordDocument stream.
    Bytes b(512 * 3, 0);
    const std::uint8_t magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(b.data(), magic, sizeof magic);
    b[0x18] = 0x3E;  // minor version
    b[0x1A] = 0x03;  // major version
    b[0x1C] = 0xFE;  // byte order
    b[0x1D] = 0xFF;
    // Sectors are 2 to the power 9, or 512, bytes long.
    b[0x1E] = 9;  // sector shift
    b[0x30] = 1;  // first directory sector
    const auto name = [&b](std::size_t entry, std::u16string_view text) {
        // The header fills the first 512 bytes, so sector 1 begins at 1024. Entries take 128 bytes
        // each, which puts the second at 1152.
        const std::size_t at = 512 * 2 + entry * 128;
        for (std::size_t i = 0; i < text.size(); ++i) {
            b[at + 2 * i] = static_cast<std::uint8_t>(text[i]);
            b[at + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
        }
    };
    name(0, u"Root Entry");
    name(1, u"WordDocument");
    return b;
}

Bytes rtfDocument() { return toBytes("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}}Hello\\par}"); }

// The byte order mark and the blanks make a reader skip ahead before it meets the doctype.
Bytes htmlDocument() {
    return toBytes("\xEF\xBB\xBF  <!DOCTYPE html>\n<html><head><title>x</title></head><body>Hi</body></html>");
}

void writeZip(const std::filesystem::path& path, const std::string& entryName) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open");
    static const char contentTypes[] = "<?xml version=\"1.0\"?><Types/>";
    static const char body[] = "<?xml version=\"1.0\"?><w:document/>";
    // The last argument, 0, leaves the buffer with the caller, so it must outlive zip_close, which
    // is what reads it; static arrays do. The "- 1" leaves out the terminating zero.
    zip_source_t* first = zip_source_buffer(archive, contentTypes, sizeof contentTypes - 1, 0);
    zip_source_t* second = zip_source_buffer(archive, body, sizeof body - 1, 0);
    if (zip_file_add(archive, "[Content_Types].xml", first, ZIP_FL_ENC_UTF_8) < 0 ||
        zip_file_add(archive, entryName.c_str(), second, ZIP_FL_ENC_UTF_8) < 0 || zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it is discarded here like one whose
        // entries could not be added.
        zip_discard(archive);
        throw std::runtime_error("cannot write zip");
    }
}

} // namespace ostrel::test
