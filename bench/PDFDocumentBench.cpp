// The PDF pages and document converters driven from the command line, for
// bench/scripts/pdf_and_documents_vs_peers:
//   pdf_document_bench make-pdf <file> <pages>
//       writes a PDF of text-and-picture pages (US Letter): columns of text in three fonts, a
//       photograph-like picture and a few shapes on each page
//   pdf_document_bench pages <threads> <png|jpeg> <output folder> <files…>
//       converts the PDFs' pages in one run of PDFPagesConverter drawing on <threads> threads
//   pdf_document_bench make-docx <file> <pages>
//       writes a Word document of about that many A4 pages: headings, paragraphs with bold and
//       italic words, a bulleted list, a table and a picture per page
//   pdf_document_bench document <pdf|text> <output folder> <files…>
//       converts the documents (of the types detection gives them) in one run of DocumentConverter
//   pdf_document_bench document-warm <runs> <output folder> <file>
//       converts the document to PDF once, then <runs> more times in the same process, as the
//       running program would, and prints the median seconds of those
//   pdf_document_bench count-pages <file>
//       prints the number of pages of a PDF
#include "document/DocumentConverter.h"
#include "document/ZipWriter.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFPagesConverter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

// Returns 2 so that main can end with it directly; failures of the commands themselves return 1.
int usage() {
    std::fprintf(stderr,
                 "usage: pdf_document_bench make-pdf <file> <pages>\n"
                 "       pdf_document_bench pages <threads> <png|jpeg> <output folder> <files...>\n"
                 "       pdf_document_bench make-docx <file> <pages>\n"
                 "       pdf_document_bench document <pdf|text> <output folder> <files...>\n"
                 "       pdf_document_bench document-warm <runs> <output folder> <file>\n"
                 "       pdf_document_bench count-pages <file>\n");
    return 2;
}

// Plain lower-case ASCII without markup characters, which lets the same words go unescaped into
// the XML of the Word document as well as into the PDF.
const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                             "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                             "magna", "aliqua", "enim", "ad", "minim", "veniam", "quis", "nostrud", "exercitation"};

// Joins count random words with single spaces, with none at either end and no full stop; callers
// add those. It advances the shared generator, so an added or moved call changes all the text and
// grain drawn after it.
std::string sentence(std::mt19937& random, int count) {
    // Both bounds of this distribution are inclusive, hence the last index and not the size.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + words[pick(random)];
    return text;
}

// A photograph-like picture: smooth colour with grain.
cairo_surface_t* photo(std::mt19937& random, int width, int height) {
    // RGB24 keeps each pixel in a 32-bit word with red, green and blue in the low 24 bits, which
    // is why the rows are written as uint32 values. The caller owns the returned surface and must
    // destroy it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes, so the row address is computed on the byte pointer before the cast.
    const int stride = cairo_image_surface_get_stride(surface);
    std::normal_distribution<double> grain(0, 6);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // Each channel draws its own grain. The clamp to 0–255 keeps a value within its eight
            // bits; without it the shifts below would spill it into the neighbouring channel.
            const auto channel = [&](double value) {
                return static_cast<std::uint32_t>(std::clamp(value + grain(random), 0.0, 255.0));
            };
            // Red waves between 28 and 228 along x, green rises from top to bottom, and blue falls
            // from 200 towards 50 from left to right. Before grain, the pixel at (0, 0) is 128, 0,
            // 200.
            row[x] = channel(128 + 100 * std::sin(x / 40.0)) << 16 | channel(255.0 * y / height) << 8 |
                     channel(200 - 150.0 * x / width);
        }
    }
    // Cairo has to be told that the pixels were written behind its back, or it may go on using
    // what it had cached for the surface.
    cairo_surface_mark_dirty(surface);
    return surface;
}

int makePDF(const std::string& file, int pages) {
    // The fixed seed makes repeated runs draw the same words and pictures with the same standard
    // library, so timings compare equal input.
    std::mt19937 random(7);
    // Sizes are in points of 1/72 inch: 612 × 792 is 8.5 × 11 inches.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 612, 792);
    cairo_t* context = cairo_create(surface);
    for (int page = 0; page < pages; ++page) {
        cairo_set_source_rgb(context, 0.1, 0.1, 0.1);
        cairo_select_font_face(context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(context, 18);
        cairo_move_to(context, 54, 60);
        cairo_show_text(context, ("Chapter " + std::to_string(page + 1) + ": " + sentence(random, 4)).c_str());
        cairo_surface_t* picture = photo(random, 400, 260);
        // The save and restore confine the translation and the scale to the picture; otherwise the
        // shapes and the text below would be moved and shrunk too.
        cairo_save(context);
        cairo_translate(context, 330, 90);
        // 400 × 260 pixels become 228 × 148.2 points, so the picture spans x from 330 to 558 and y
        // from 90 to about 238. Its right edge meets the end of the bottom rule, 54 + 504 = 558.
        cairo_scale(context, 0.57, 0.57);
        cairo_set_source_surface(context, picture, 0, 0);
        cairo_paint(context);
        cairo_restore(context);
        // This gives up only the reference held here; cairo keeps its own for as long as it needs
        // the pixels.
        cairo_surface_destroy(picture);
        cairo_set_source_rgb(context, 0.2, 0.4, 0.8);
        cairo_set_line_width(context, 2);
        cairo_arc(context, 450, 330, 50, 0, 2 * M_PI);
        cairo_stroke(context);
        cairo_rectangle(context, 54, 740, 504, 2);
        cairo_fill(context);
        double y = 100;
        // Baselines start at 100 and step by 12.5. After 51 lines y is 737.5 and the break ends
        // the page, so the last baseline is 725, above the rule at 740, and the limit of 52 is not
        // reached.
        for (int line = 0; line < 52; ++line) {
            // The first 13 lines, with baselines 100 to 250, get six words to leave room for the
            // picture on the right; from 262.5 on, lines get twelve.
            const bool narrow = y < 260;
            cairo_select_font_face(context, line % 7 == 0 ? "DejaVu Sans" : "DejaVu Serif",
                                   line % 5 == 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(context, 10);
            cairo_set_source_rgb(context, 0, 0, 0);
            cairo_move_to(context, 54, y);
            cairo_show_text(context, sentence(random, narrow ? 6 : 12).c_str());
            y += 12.5;
            if (y > 730) break;
        }
        // Ends the page and starts a blank one. Colour, font and size carry over to it, which is
        // why the loop sets them again for the heading and the lines.
        cairo_show_page(context);
    }
    cairo_destroy(context);
    // Finishing writes out the rest of the file, so the status is read after it to include write
    // errors, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? 0 : 1;
}

// A photograph as Word keeps photographs: a JPEG.
std::string jpegOf(std::mt19937& random) {
    cairo_surface_t* picture = photo(random, 480, 300);
    // The image wraps the surface's memory without copying it, so the surface must live until the
    // save is done. Both formats hold a pixel as a 32-bit word with the same order of red, green
    // and blue.
    QImage image(cairo_image_surface_get_data(picture), 480, 300, cairo_image_surface_get_stride(picture),
                 QImage::Format_RGB32);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    cairo_surface_destroy(picture);
    return data.toStdString();
}

// Builds one run of text with uniform formatting; the properties, when there are any, must come
// before the text element. xml:space="preserve" keeps the spaces at the ends, which separate the
// plain runs from the bold and italic ones. Text is inserted unescaped, so it must hold no & or <.
std::string run(const std::string& text, const std::string& properties = "") {
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// Pictures go into the archive page by page while the body and the relationships grow as strings;
// those two parts are added after the loop, once they are complete.
int makeDocx(const std::string& file, int pages) {
    std::mt19937 random(11);
    ZipWriter zip;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Defaults give a type by file extension and overrides by part name. The picture names below
    // must therefore keep the jpeg extension, and a new kind of part needs an entry here.
    zip.add("[Content_Types].xml",
            declaration + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                          "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-"
                          "officedocument.wordprocessingml.document.main+xml\"/>"
                          "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-"
                          "officedocument.wordprocessingml.styles+xml\"/>"
                          "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/vnd.openxmlformats-"
                          "officedocument.wordprocessingml.numbering+xml\"/></Types>");
    // Readers start from this relationship to find the main document part.
    zip.add("_rels/.rels", declaration + rels + "<Relationship Id=\"rId1\" Type=\"" + type +
                               "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    // Left without its closing tag so that each page can append its picture; the tag is added when
    // the part is written. The ids rIdS and rIdN cannot clash with the pictures' rIdP0, rIdP1 and
    // so on.
    std::string relationships = declaration + rels + "<Relationship Id=\"rIdS\" Type=\"" + type +
                                "styles\" Target=\"styles.xml\"/><Relationship Id=\"rIdN\" Type=\"" + type +
                                "numbering\" Target=\"numbering.xml\"/>";
    const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    // Font sizes are in half-points, so 22 is 11 pt and 32 is 16 pt. Spacing is in twentieths of a
    // point, so 120 is 6 pt, and an automatic line height of 264 is 1.1 lines of 240. The headings
    // refer to the style by its id, Heading1.
    zip.add("word/styles.xml",
            declaration + "<w:styles " + w + "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"DejaVu Serif\" "
            "w:hAnsi=\"DejaVu Serif\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing "
            "w:after=\"120\" w:line=\"264\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
            "<w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"DejaVu Sans\" "
            "w:hAnsi=\"DejaVu Sans\"/><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style></w:styles>");
    // List paragraphs name num 1, which leads to abstract definition 0 and its level 0 with the
    // bullet. The indent of 720 twentieths of a point is half an inch, with the bullet hanging a
    // quarter inch to the left.
    zip.add("word/numbering.xml", declaration + "<w:numbering " + w +
                                      "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                                      "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"•\"/><w:pPr><w:ind w:left=\"720\" "
                                      "w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum><w:num w:numId=\"1\">"
                                      "<w:abstractNumId w:val=\"0\"/></w:num></w:numbering>");
    std::string body;
    for (int page = 0; page < pages; ++page) {
        // This id ties the relationship to the drawing's r:embed further down; the two must match
        // for the picture to be found.
        const std::string picture = "rIdP" + std::to_string(page);
        relationships += "<Relationship Id=\"" + picture + "\" Type=\"" + type + "image\" Target=\"media/p" +
                         std::to_string(page) + ".jpeg\"/>";
        // Each page draws a new picture from the running generator, so the pages do not share one
        // image.
        zip.add("word/media/p" + std::to_string(page) + ".jpeg", jpegOf(random));
        // Chapters after the first start on a new page; a break before the first could leave a
        // blank page in front. The style element has to come first among the paragraph properties.
        body += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/>" +
                std::string(page ? "<w:pageBreakBefore/>" : "") + "</w:pPr>" +
                run("Chapter " + std::to_string(page + 1)) + "</w:p>";
        // Each paragraph has 40 + 3 + 30 + 4 + 20 = 97 words in five runs. The separating spaces
        // belong to the plain runs, so the bold and italic runs hold only words.
        for (int paragraph = 0; paragraph < 2; ++paragraph) {
            body += "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr>";
            body += run(sentence(random, 40).append(" "));
            body += run(sentence(random, 3), "<w:b/>");
            body += run(std::string(" ").append(sentence(random, 30)).append(" "));
            body += run(sentence(random, 4), "<w:i/>");
            body += run(std::string(" ").append(sentence(random, 20)).append("."));
            body += "</w:p>";
        }
        for (int item = 0; item < 3; ++item) {
            body += "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>" +
                    run(sentence(random, 8)) + "</w:p>";
        }
        // Extents are in units of 914,400 to the inch: 3,048,000 × 1,905,000 is about 3.33 × 2.08
        // inches, the 480 × 300 pixels at 144 per inch. The size stands twice, for the inline
        // frame and for the shape, and both must change together. The drawing id is page + 1,
        // which keeps it positive and distinct.
        body += "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"3048000\" cy=\"1905000\"/><wp:docPr id=\"" +
                std::to_string(page + 1) +
                "\" name=\"p\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
                "picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr>"
                "<pic:blipFill><a:blip r:embed=\"" + picture + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
                "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3048000\" cy=\"1905000\"/></a:xfrm>"
                "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
                "</wp:inline></w:drawing></w:r></w:p>";
        // Three columns of 3000 twentieths of a point make 9000, just inside the text width of
        // 11906 − 2 × 1440 = 9026. The cells repeat the grid's column width.
        body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/>"
                "<w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
        for (int row = 0; row < 3; ++row) {
            body += "<w:tr>";
            for (int cell = 0; cell < 3; ++cell) {
                // A table cell must contain at least one paragraph, so the text is wrapped in its
                // own.
                body += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p>" + run(sentence(random, 3)) +
                        "</w:p></w:tc>";
            }
            body += "</w:tr>";
        }
        body += "</w:tbl>";
    }
    // The section properties must be the last child of the body. 11906 × 16838 twentieths of a
    // point is A4, and margins of 1440 are one inch.
    body += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
            "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    zip.add("word/_rels/document.xml.rels", relationships + "</Relationships>");
    // The body uses the prefixes w, r, wp, a and pic, so the root element has to declare all of
    // them.
    zip.add("word/document.xml",
            declaration + "<w:document " + w +
                " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" +
                body + "</w:body></w:document>");
    const Bytes bytes = zip.finish();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream converts to false when the file could not be opened or a write has failed.
    return out ? 0 : 1;
}

// Takes the kind and type from the caller without looking at the files, so a wrong file reaches
// the converter under that type.
std::vector<InputFile> inputs(int argc, char** argv, int first, InputKind kind, const std::string& type) {
    std::vector<InputFile> files;
    for (int i = first; i < argc; ++i) files.push_back(InputFile{argv[i], kind, type});
    return files;
}

// The documents with the types detection gives them (Word, HTML, RTF, …).
std::vector<InputFile> documents(int argc, char** argv, int first) {
    std::vector<InputFile> files;
    for (int i = first; i < argc; ++i) {
        auto file = InputFile::detect(argv[i]);
        // A file that detection does not recognise stays in the run as a Word document instead of
        // being dropped.
        files.push_back(file ? *file : InputFile{argv[i], InputKind::document, "org.openxmlformats.wordprocessingml.document"});
    }
    return files;
}

// Prints the failures and turns them into an exit code; document-warm also uses that code to stop
// at the first failing run.
int report(const ConversionOutcome& outcome) {
    for (const ConversionFailure& failure : outcome.failures) {
        std::fprintf(stderr, "%s: %s\n", failure.fileName.c_str(), failure.message.c_str());
    }
    return outcome.failures.empty() ? 0 : 1;
}

} // namespace

// Each command is matched together with its argument count, so a known command with the wrong
// number of arguments falls through to the usage text. The PDF commands come first and return
// before any Qt application is made.
int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "make-pdf" && argc == 4) return makePDF(argv[2], std::atoi(argv[3]));
    if (command == "count-pages" && argc == 3) {
        try {
            std::printf("%d\n", PDFDocument::open(argv[2]).pageCount());
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    if (command == "pages" && argc >= 6) {
        const std::string format = argv[3];
        const ConversionSettings settings{.destination = OutputDestination::folder(argv[4])};
        const auto files = inputs(argc, argv, 5, InputKind::pdf, "com.adobe.pdf");
        // Any format other than "jpeg" gives PNG.
        return report(PDFPagesConverter(std::atoi(argv[2]))
                          .run(Conversion::pdfPages(format == "jpeg" ? ImageFormat::jpeg : ImageFormat::png), files,
                               settings, {}, {}));
    }
    // Text documents need the GUI application for their fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while the application is constructed, so the variable has to be set
    // before this line. Offscreen lets the benchmark run without a display.
    QGuiApplication application(argc, argv);
    if (command == "make-docx" && argc == 4) return makeDocx(argv[2], std::atoi(argv[3]));
    if (command == "document" && argc >= 5) {
        const std::string output = argv[2];
        const ConversionSettings settings{.destination = OutputDestination::folder(argv[3])};
        const auto files = documents(argc, argv, 4);
        return report(DocumentConverter().run(
            Conversion::document(output == "text" ? DocumentOutput::plainText : DocumentOutput::pdf), files, settings,
            {}, {}));
    }
    if (command == "document-warm" && argc == 5) {
        // At least one timed run keeps the list of seconds from being empty, which the median
        // below relies on.
        const int runs = std::max(1, std::atoi(argv[2]));
        const ConversionSettings settings{.destination = OutputDestination::folder(argv[3])};
        const auto files = inputs(argc, argv, 4, InputKind::document, "org.openxmlformats.wordprocessingml.document");
        const DocumentConverter converter;
        std::vector<double> seconds;
        // The inclusive bound makes one conversion more than asked for: with 5 runs there are 6,
        // and run 0 only warms up the process and is left out of the timings.
        for (int run = 0; run <= runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            if (report(converter.run(Conversion::document(DocumentOutput::pdf), files, settings, {}, {})) != 0) return 1;
            if (run > 0) seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(seconds.begin(), seconds.end());
        // With 5 timings this is index 2, the middle one; with 4 it is also index 2, the upper of
        // the two middle values.
        std::printf("%.4f\n", seconds[seconds.size() / 2]);
        return 0;
    }
    return usage();
}
