/*
 * Writes a PDF front to back through a sink, without ever going back to earlier bytes. Objects get
 * their numbers from newObject, and begin notes the byte offset at which each one starts. The
 * constructor writes the header, catalogue and information; addPage writes the objects of one
 * page; finish writes the page tree, which needs all page numbers, and then the cross-reference
 * table built from the offsets. finish has to come last and needs at least one page.
 */
#include "combine/PDFDocumentWriter.h"

#include "combine/Deflater.h"
#include "text/UTF8.h"
#include "vocabulary/ConversionError.h"

#include <cmath>
#include <cstdio>

namespace ostrel {

namespace {

ConversionError pdfFailed() { return ConversionError::encodingFailed("PDF"); }

std::size_t area(const PDFPageImage& image) {
    return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

bool consistent(const PDFPageImage& image, PageSize size) {
    if (image.width < 1 || image.height < 1) return false;
    if (image.components != 1 && image.components != 3) return false;
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.width > 0) || !(size.height > 0)) {
        return false;
    }
    // Only raw pixels have a length that follows from the dimensions: 2 × 2 RGB needs 12 bytes,
    // and its alpha, if present, 4. Compressed data can only be checked for being there, and a
    // JPEG may not come with an alpha plane.
    switch (image.encoding) {
    case PDFPageImage::Encoding::jpeg: return !image.data.empty() && image.alpha.empty();
    case PDFPageImage::Encoding::flate: return !image.data.empty();
    case PDFPageImage::Encoding::pixels:
        return image.data.size() == area(image) * static_cast<std::size_t>(image.components) &&
               (image.alpha.empty() || image.alpha.size() == area(image));
    }
    return false;
}

// True when `profile` is an ICC profile of the colour space a PDF expects for that many components.
bool fitsComponents(const Bytes& profile, int components) {
    constexpr std::size_t headerSize = 128;
    // An empty or cut-off profile ends here, which also keeps the read of bytes 16 to 19 within
    // bounds.
    if (profile.size() < headerSize) return false;
    // These four header bytes name the profile's data colour space; names shorter than four
    // letters are padded with a space, hence "RGB ".
    const std::string space(profile.begin() + 16, profile.begin() + 20);
    return components == 1 ? space == "GRAY" : space == "RGB ";
}

// A number as the document writes it: at most four decimals, trailing zeros dropped.
std::string number(double value) {
    char text[64];
    // 612 becomes "612.0000" and then "612"; 841.88976 becomes "841.8898". Since four decimals are
    // always printed, the trimming stops at the point at the latest and can't eat zeros of the
    // whole part.
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string result(text);
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result;
}

// A text string: UTF-16 with its byte order mark, written in hexadecimal.
std::string textString(const std::string& utf8) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex = "<FEFF";
    const auto unit = [&](std::uint32_t value) {
        for (int shift = 12; shift >= 0; shift -= 4) hex += digits[(value >> shift) & 0xF];
    };
    for (char32_t c : wellFormedCodePoints(utf8)) {
        // Code points above 0xFFFF take a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
        // upper bits give D83D and whose lower ten bits give DE00.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return hex + ">";
}

std::string reference(int number) { return std::to_string(number) + " 0 R"; }

} // namespace

PDFDocumentWriter::PDFDocumentWriter(Sink sink, const std::string& title, const std::string& creator)
    : sink_(std::move(sink)) {
    // The binary comment tells transfer programs that the file is not text. Soft masks need 1.4;
    // ICC profiles of version 4 need 1.7 for readers to take them.
    write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    // These become objects 1, 2 and 3. The page tree is only numbered here, so that the catalogue
    // and each page can refer to it before finish writes it.
    catalogue_ = newObject();
    pageTree_ = newObject();
    information_ = newObject();
    begin(catalogue_);
    write("<< /Type /Catalog /Pages " + reference(pageTree_) + " >>\nendobj\n");
    begin(information_);
    write("<< /Title " + textString(title) + " /Creator " + textString(creator) + " >>\nendobj\n");
}

int PDFDocumentWriter::newObject() {
    // The offset stays 0 until begin is called for the number. Numbers start at 1 because object 0
    // is reserved in the cross-reference table.
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
}

void PDFDocumentWriter::write(std::string_view text) {
    write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void PDFDocumentWriter::write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    sink_(bytes);
    // Counted after the sink has taken the bytes. Every offset in the file rests on this sum, so
    // all output has to pass through here.
    written_ += bytes.size();
}

void PDFDocumentWriter::begin(int number) {
    offsets_[static_cast<std::size_t>(number) - 1] = written_;
    write(std::to_string(number) + " 0 obj\n");
}

void PDFDocumentWriter::stream(int number, const std::string& entries, std::span<const std::uint8_t> bytes) {
    begin(number);
    // The length covers the bytes alone; the line break before endstream is not part of it.
    write("<< " + entries + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n");
    write(bytes);
    write("\nendstream\nendobj\n");
}

// The colour space of samples with `components` components: ICC-based on `profile` when it fits
// them (the profile is written as its own object), the device space otherwise.
std::string PDFDocumentWriter::colourSpace(int components, const Bytes& profile) {
    const std::string device = components == 1 ? "/DeviceGray" : "/DeviceRGB";
    if (!fitsComponents(profile, components)) return device;
    // The profile is written out at once as a whole object, so this must be called while no other
    // object is open.
    const int icc = newObject();
    stream(icc, "/N " + std::to_string(components) + " /Alternate " + device + " /Filter /FlateDecode",
           Deflater::compress(profile));
    return "[/ICCBased " + reference(icc) + "]";
}

void PDFDocumentWriter::addPage(PDFPageImage image, PageSize size) {
    // Checked before the first write, so a refused picture leaves the document as it was and
    // further pages can still be added.
    if (finished_ || !consistent(image, size)) throw pdfFailed();
    const std::string space = colourSpace(image.components, image.colourProfile);
    image.colourProfile = {};
    // From here on data that is not a JPEG is a zlib stream, as is any alpha, so both can be
    // labelled FlateDecode below.
    if (image.encoding == PDFPageImage::Encoding::pixels) {
        image.data = Deflater::compress(image.data);
        if (!image.alpha.empty()) image.alpha = Deflater::compress(image.alpha);
    }
    const std::string pictureEntries = "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                                       " /Height " + std::to_string(image.height) + " /BitsPerComponent 8";
    std::string softMask;
    if (!image.alpha.empty()) {
        const int mask = newObject();
        stream(mask, pictureEntries + " /ColorSpace /DeviceGray /Filter /FlateDecode", image.alpha);
        // Each buffer is released once written, which keeps the memory held at a time down for
        // large pictures.
        image.alpha = {};
        softMask = " /SMask " + reference(mask);
    }
    const int picture = newObject();
    const bool dct = image.encoding == PDFPageImage::Encoding::jpeg;
    stream(picture, pictureEntries + " /ColorSpace " + space + (dct ? " /Filter /DCTDecode" : " /Filter /FlateDecode") + softMask,
           image.data);
    image.data = {};

    const std::string width = number(size.width);
    const std::string height = number(size.height);
    // An image is drawn into the unit square, so the matrix scales it by the page's width and
    // height to fill the page; q and Q confine that change.
    const std::string drawing = "q\n" + width + " 0 0 " + height + " 0 0 cm\n/Im0 Do\nQ\n";
    const int contents = newObject();
    stream(contents, "", std::span(reinterpret_cast<const std::uint8_t*>(drawing.data()), drawing.size()));

    const int page = newObject();
    begin(page);
    write("<< /Type /Page /Parent " + reference(pageTree_) + " /MediaBox [0 0 " + width + " " + height +
          "] /Resources << /XObject << /Im0 " + reference(picture) + " >> >> /Contents " + reference(contents) +
          " >>\nendobj\n");
    // Listed only once its object is written, so a page cut short by a throwing sink is not
    // counted or linked.
    pages_.push_back(page);
}

void PDFDocumentWriter::finish() {
    if (finished_ || pages_.empty()) throw pdfFailed();
    // Set before anything is written, so that a failure further on leaves the writer spent too and
    // a half-written ending is never repeated.
    finished_ = true;
    begin(pageTree_);
    std::string kids;
    for (const int page : pages_) kids += reference(page) + " ";
    write("<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [" + kids + "] >>\nendobj\n");

    const std::uint64_t table = written_;
    // A cross-reference table holds offsets of ten digits.
    if (table > 9'999'999'999ull) throw pdfFailed();
    // The count includes the free entry 0. A single JPEG page without a fitting profile makes six
    // objects, giving "0 7" here and /Size 7 in the trailer.
    std::string xref = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::uint64_t offset : offsets_) {
        char entry[24];
        // Each entry must be exactly 20 bytes, because readers find an object's entry by
        // multiplication; the space before the line break is part of that.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        xref += entry;
    }
    write(xref);
    write("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + reference(catalogue_) +
          " /Info " + reference(information_) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n");
}

} // namespace ostrel
