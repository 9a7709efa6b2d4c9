/*
 * Reads finished PDFs back from memory so that tests can check what was really written. Text,
 * sizes and positions come from poppler, a pixel's colour from a page rendered through cairo, and
 * the number of image objects from a search of the raw bytes. The functions share no state: each
 * call opens or scans the PDF anew and releases the poppler and cairo objects it made before it
 * returns.
 */
#include "PDFFacts.h"

#include <cairo.h>
#include <poppler.h>

#include <memory>

namespace ostrel::test {

namespace {

// Takes ownership of `text` and frees it once copied; a null, as for a PDF without a title,
// becomes an empty string.
std::string taken(gchar* text) {
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

} // namespace

// Every page's text is followed by a newline, the last one's too: pages "one" and "two" give
// "one\ntwo\n".
std::string PDFFacts::allText() const {
    std::string all;
    for (const Page& page : pages) all += page.text + "\n";
    return all;
}

std::optional<PDFFacts> readPDFFacts(const Bytes& pdf) {
    std::unique_ptr<GBytes, void (*)(GBytes*)> bytes(g_bytes_new(pdf.data(), pdf.size()), g_bytes_unref);
    PopplerDocument* document = poppler_document_new_from_bytes(bytes.get(), nullptr, nullptr);
    if (!document) return std::nullopt;
    PDFFacts facts;
    facts.title = taken(poppler_document_get_title(document));
    facts.creator = taken(poppler_document_get_creator(document));
    for (int i = 0; i < poppler_document_get_n_pages(document); ++i) {
        PopplerPage* page = poppler_document_get_page(document, i);
        PDFFacts::Page read;
        poppler_page_get_size(page, &read.width, &read.height);
        read.text = taken(poppler_page_get_text(page));
        PopplerRectangle* boxes = nullptr;
        guint count = 0;
        // A page without text has no boxes, and `firstCharacter` then stays absent rather than
        // becoming a rectangle of zeros.
        if (poppler_page_get_text_layout(page, &boxes, &count) && count > 0) {
            read.firstCharacter = PDFFacts::Rect{boxes[0].x1, boxes[0].y1, boxes[0].x2, boxes[0].y2};
        }
        g_free(boxes);
        GList* mappings = poppler_page_get_image_mapping(page);
        for (GList* item = mappings; item; item = item->next) {
            const auto* mapping = static_cast<PopplerImageMapping*>(item->data);
            read.pictures.push_back({mapping->area.x1, mapping->area.y1, mapping->area.x2, mapping->area.y2});
        }
        // Frees the mappings along with the list, so their areas are copied out before this.
        poppler_page_free_image_mapping(mappings);
        g_object_unref(page);
        facts.pages.push_back(read);
    }
    g_object_unref(document);
    return facts;
}

std::uint32_t colourAt(const Bytes& pdf, int page, int x, int y) {
    std::unique_ptr<GBytes, void (*)(GBytes*)> bytes(g_bytes_new(pdf.data(), pdf.size()), g_bytes_unref);
    PopplerDocument* document = poppler_document_new_from_bytes(bytes.get(), nullptr, nullptr);
    if (!document) return 0;
    PopplerPage* opened = poppler_document_get_page(document, page);
    std::uint32_t colour = 0;
    if (opened) {
        double width = 0, height = 0;
        poppler_page_get_size(opened, &width, &height);
        // One pixel stands for one point, and a fraction is cut off: a page 595.28 points wide
        // gives 595 pixels. `x` and `y` must lie inside that size.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                                              static_cast<int>(height));
        cairo_t* context = cairo_create(surface);
        // The new surface is black and poppler paints no paper of its own, so the white has to
        // come first.
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        poppler_page_render(opened, context);
        cairo_destroy(context);
        cairo_surface_flush(surface);
        // The stride is a row's length in bytes, padding included, so the row is found in bytes
        // and only then read as 32-bit pixels.
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        // RGB24 leaves the top byte undefined; setting it to FF makes the colour comparable and
        // keeps even black apart from the 0 that means no page.
        colour = 0xFF000000u | (reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu);
        cairo_surface_destroy(surface);
        g_object_unref(opened);
    }
    g_object_unref(document);
    return colour;
}

std::size_t imageObjects(const Bytes& pdf) {
    // Built from a range, so zero bytes in the PDF do not end the text early.
    const std::string text(pdf.begin(), pdf.end());
    std::size_t count = 0;
    for (std::size_t at = text.find("/Subtype /Image"); at != std::string::npos; at = text.find("/Subtype /Image", at + 1)) {
        ++count;
    }
    return count;
}

} // namespace ostrel::test
