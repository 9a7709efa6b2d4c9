/*
 * Builds small PDFs in memory for the converter's tests. A described sample is first drawn by
 * cairo, whose stream callback gathers the bytes, then reopened by qpdf to set rotation and crop
 * boxes and, given a user password, to encrypt it. The looping page tree is instead put together
 * as text, objects first and then a table of their offsets, so that its contradictions stay
 * exactly as asked. The pageless file comes straight from qpdf.
 */
#include "SamplePDFs.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <string>
#include <vector>
#include <stdexcept>

namespace ostrel::test {

namespace {

// Cairo may call this many times for one PDF, so each call appends. `closure` is the `Bytes`
// handed over when the surface was made, which has to live until the surface is finished.
cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<Bytes*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void drawPicture(cairo_t* context, const SamplePage& page) {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    cairo_t* painter = cairo_create(picture);
    for (int y = 0; y < 64; y += 8) {
        cairo_set_source_rgb(painter, y / 64.0, 0.5, 1 - y / 64.0);
        cairo_rectangle(painter, 0, y, 64, 8);
        cairo_fill(painter);
    }
    cairo_destroy(painter);
    cairo_save(context);
    // Scaled by 2, the 64 pixels cover 128 points, so stepping back 64 from the middle centres
    // them: on a page of 612 by 792 the corner lands at 242, 332. Saving and restoring the context
    // keeps the scale and the picture source out of the text drawn next.
    cairo_translate(context, page.width / 2 - 64, page.height / 2 - 64);
    cairo_scale(context, 2, 2);
    cairo_set_source_surface(context, picture, 0, 0);
    cairo_paint(context);
    cairo_restore(context);
    cairo_surface_destroy(picture);
}

Bytes drawn(const SamplePDF& sample) {
    Bytes pdf;
    const SamplePage first = sample.pages.empty() ? SamplePage{} : sample.pages.front();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(collect, &pdf, first.width, first.height);
    cairo_t* context = cairo_create(surface);
    for (const SamplePage& page : sample.pages) {
        // Cairo wants the size set before anything is drawn on the current page, so this comes
        // first in the loop.
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        if (page.marker) {
            cairo_set_source_rgb(context, 0, 0, 0);
            cairo_rectangle(context, 0, 0, 40, 40);
            cairo_fill(context);
        }
        if (page.picture) drawPicture(context, page);
        double y = 100;
        for (const auto& line : page.lines) {
            cairo_move_to(context, 72, y);
            // Showing text moves the current point to the end of that text, so the runs of a line
            // follow one another without another move.
            for (const TextRun& run : line) {
                cairo_select_font_face(context, run.family.c_str(),
                                       run.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                       run.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
                cairo_set_font_size(context, run.size);
                cairo_set_source_rgb(context, run.colour[0], run.colour[1], run.colour[2]);
                cairo_show_text(context, run.text.c_str());
            }
            y += 24;
        }
        cairo_show_page(context);
    }
    cairo_destroy(context);
    // Finishing sends the rest of the PDF through `collect`. The status is read after it, to
    // include a failed last write, and before the surface is given up.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo could not make the PDF");
    return pdf;
}

Bytes written(QPDF& pdf, const std::optional<std::string>& userPassword, const std::string& ownerPassword) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);
    if (userPassword) {
        // The flags allow accessibility, assembling, annotating, form filling and full printing to
        // a reader with the user password, but neither extracting nor other changes.
        writer.setR6EncryptionParameters(userPassword->c_str(), ownerPassword.c_str(), true, false, true, true, true,
                                         false, qpdf_r3p_full, true);
    }
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

} // namespace

Bytes makePDF(const SamplePDF& sample) {
    // qpdf reads from these bytes without copying them and may fetch objects as late as the final
    // write, so they are declared before `pdf` and outlive it.
    const Bytes plain = drawn(sample);
    QPDF pdf;
    pdf.processMemoryFile("drawn", reinterpret_cast<const char*>(plain.data()), plain.size());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (std::size_t i = 0; i < pages.size() && i < sample.pages.size(); ++i) {
        const SamplePage& page = sample.pages[i];
        QPDFObjectHandle object = pages[i].getObjectHandle();
        if (page.rotate != 0) object.replaceKey("/Rotate", QPDFObjectHandle::newInteger(page.rotate));
        if (page.cropBox) {
            const auto& box = *page.cropBox;
            // The box is in PDF coordinates, measured from the bottom left, while cairo's drawing
            // above measures from the top left.
            object.replaceKey("/CropBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(box[0], box[1], box[2], box[3])));
        }
    }
    return written(pdf, sample.userPassword, sample.ownerPassword);
}

SamplePDF numberedPages(int count, double width, double height) {
    SamplePDF sample;
    for (int i = 1; i <= count; ++i) {
        SamplePage page;
        page.width = width;
        page.height = height;
        page.marker = true;
        page.lines = {{TextRun{"Page " + std::to_string(i)}}};
        sample.pages.push_back(page);
    }
    return sample;
}

Bytes loopingPageTreePDF(int realPages, int claimedPages) {
    // Objects: 1 the catalogue, 2 the page tree (its last kid is itself), 3 the font, then each
    // page and its contents.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int page = 1; page <= realPages; ++page) {
        // An object's number is its index plus one. With three objects in place, page 1 becomes
        // object 4 with its contents in 5, and page 2 becomes 6 and 7.
        const int number = static_cast<int>(objects.size()) + 1;
        const std::string text = "BT /F1 24 Tf 20 100 Td (Page " + std::to_string(page) + ") Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                          std::to_string(number + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
        kids += std::to_string(number) + " 0 R ";
    }
    // Filled in last, because the kids' numbers are known only now; the empty string held place 2
    // until then.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "2 0 R] /Count " + std::to_string(claimedPages) + " >>";
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        // A table entry has a fixed width of 20 bytes, hence the zeros: object 1 follows the 9
        // bytes of the header and is listed as 0000000009.
        std::string digits = std::to_string(offset);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return Bytes(pdf.begin(), pdf.end());
}

Bytes pagelessPDF() {
    QPDF pdf;
    pdf.emptyPDF();
    return written(pdf, std::nullopt, "");
}

} // namespace ostrel::test
