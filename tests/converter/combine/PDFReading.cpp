/*
 * Reads a PDF held in memory for the tests, with two libraries that complement each other. In
 * readPDF, poppler supplies the title, the creator and the page sizes, then qpdf adds the stored
 * image of each page and tells whether the file had defects. greyAt opens the PDF anew on each
 * call, draws one page with cairo and samples a single pixel. Both go through open(), whose
 * results the caller has to release.
 */
#include "PDFReading.h"

#include <cairo.h>
#include <poppler.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <memory>

namespace ostrel::test {

namespace {

// Releases the document on every way out of a function. It has to stay uncopied, because two
// copies would each give up the same reference.
struct DocumentRef {
    PopplerDocument* document = nullptr;
    ~DocumentRef() {
        if (document) g_object_unref(document);
    }
};

// The caller owns `*bytes` even when opening fails and null is returned. The message is copied
// into `error` before the GError that holds it is freed.
PopplerDocument* open(const Bytes& pdf, GBytes** bytes, std::string* error) {
    *bytes = g_bytes_new(pdf.data(), pdf.size());
    GError* failure = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(*bytes, nullptr, &failure);
    if (!document) {
        if (error) *error = failure ? failure->message : "poppler failed";
        if (failure) g_error_free(failure);
    }
    return document;
}

// Takes over the string and frees it; null, as for a missing title, becomes an empty string.
std::string text(gchar* value) {
    std::string result = value ? value : "";
    g_free(value);
    return result;
}

} // namespace

std::optional<ReadPDF> readPDF(const Bytes& pdf, std::string* error) {
    GBytes* bytes = nullptr;
    DocumentRef ref;
    ref.document = open(pdf, &bytes, error);
    // Set up before the check below, so that the bytes are released after a failed open too.
    std::unique_ptr<GBytes, void (*)(GBytes*)> holdBytes(bytes, g_bytes_unref);
    if (!ref.document) return std::nullopt;

    ReadPDF read;
    read.title = text(poppler_document_get_title(ref.document));
    read.creator = text(poppler_document_get_creator(ref.document));
    const int count = poppler_document_get_n_pages(ref.document);
    for (int i = 0; i < count; ++i) {
        PopplerPage* page = poppler_document_get_page(ref.document, i);
        ReadPDF::Page p;
        poppler_page_get_size(page, &p.width, &p.height);
        g_object_unref(page);
        read.pages.push_back(p);
    }

    QPDF file;
    // This only keeps warnings from being printed; qpdf still records them for anyWarnings at the
    // end.
    file.setSuppressWarnings(true);
    file.processMemoryFile("read", reinterpret_cast<const char*>(pdf.data()), pdf.size());
    auto pages = QPDFPageDocumentHelper(file).getAllPages();
    // Bounded by both counts, since the two libraries may disagree on the pages of a damaged file.
    for (std::size_t i = 0; i < pages.size() && i < read.pages.size(); ++i) {
        // With several images on a page, the last one visited would overwrite the fields of the
        // others.
        for (auto& [name, image] : pages[i].getImages()) {
            (void)name;
            QPDFObjectHandle dict = image.getDict();
            ReadPDF::Page& p = read.pages[i];
            if (dict.getKey("/Filter").isName()) p.filter = dict.getKey("/Filter").getName();
            QPDFObjectHandle space = dict.getKey("/ColorSpace");
            if (space.isName()) p.colourSpace = space.getName();
            // An ICC-based space is an array of the name and a profile stream. The profile is
            // stored here decoded, and /N is its number of components.
            if (space.isArray() && space.getArrayNItems() == 2 && space.getArrayItem(0).isName() &&
                space.getArrayItem(1).isStream()) {
                p.colourSpace = space.getArrayItem(0).getName();
                const std::shared_ptr<Buffer> profile = space.getArrayItem(1).getStreamData();
                p.colourProfile.assign(profile->getBuffer(), profile->getBuffer() + profile->getSize());
                p.profileComponents = space.getArrayItem(1).getDict().getKey("/N").getIntValueAsInt();
            }
            p.imageWidth = dict.getKey("/Width").getIntValueAsInt();
            p.imageHeight = dict.getKey("/Height").getIntValueAsInt();
            p.hasSoftMask = dict.getKey("/SMask").isStream();
            // Raw data skips the filters, which lets a test compare an embedded JPEG with its
            // source file.
            const std::shared_ptr<Buffer> raw = image.getRawStreamData();
            p.rawImage.assign(raw->getBuffer(), raw->getBuffer() + raw->getSize());
        }
    }
    // Every stream decoded, so that qpdf has looked at all of the file.
    for (QPDFObjectHandle& object : file.getAllObjects()) {
        // JPEG streams are left out because the generalized level doesn't decode them, and asking
        // for their data would throw.
        if (object.isStream() && !object.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode")) {
            (void)object.getStreamData(qpdf_dl_generalized);
        }
    }
    // Has to come after the decoding, as a broken stream gives its warning only when it is read.
    read.repaired = file.anyWarnings();
    return read;
}

double greyAt(const Bytes& pdf, int pageIndex, double fx, double fy) {
    GBytes* bytes = nullptr;
    DocumentRef ref;
    ref.document = open(pdf, &bytes, nullptr);
    std::unique_ptr<GBytes, void (*)(GBytes*)> holdBytes(bytes, g_bytes_unref);
    // -1 lies outside the range of real grey levels, 0 to 255.
    if (!ref.document) return -1;
    PopplerPage* page = poppler_document_get_page(ref.document, pageIndex);
    if (!page) return -1;
    double width = 0, height = 0;
    poppler_page_get_size(page, &width, &height);
    // Drawn about 200 pixels across, over red so that a hole in the picture shows.
    const double scale = 200.0 / std::max(width, height);
    // A page of 300 by 200 points gets a scale of 2/3 and a height of 133 pixels. The lower limit
    // of 1 keeps a very narrow page from getting an empty surface.
    const int w = std::max(1, static_cast<int>(width * scale));
    const int h = std::max(1, static_cast<int>(height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    poppler_page_render(page, cr);
    cairo_destroy(cr);
    // Cairo wants pending drawing finished before the pixels are read directly.
    cairo_surface_flush(surface);
    // A fraction of 1 would land one past the edge, so 200 becomes 199 on a surface 200 wide.
    const int x = std::min(w - 1, static_cast<int>(fx * w));
    const int y = std::min(h - 1, static_cast<int>(fy * h));
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // RGB24 keeps each pixel in a 32-bit word of native byte order with red in bits 16 to 23, so
    // it is read as a whole word. The copy outlives the surface destroyed below.
    const auto pixel = *reinterpret_cast<const std::uint32_t*>(row + x * 4);
    const double grey = (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3.0;
    cairo_surface_destroy(surface);
    g_object_unref(page);
    return grey;
}

} // namespace ostrel::test
