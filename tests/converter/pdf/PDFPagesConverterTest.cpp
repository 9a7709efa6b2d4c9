/*
 * Turns sample PDFs into pictures and checks the files, failures and progress that come out. Tests
 * write a generated PDF into a temporary folder, run the converter over it, and read the saved
 * pictures back for size, resolution and grey level at chosen points. One page becomes a picture
 * beside the PDF; several go into a new folder in page order. Many cases run with one thread and
 * with several, since the results must not depend on the number. The two parsers at the top look
 * into JPEG and PNG bytes to see how the pictures were encoded.
 */
#include "pdf/PDFPagesConverter.h"
#include "pdf/PageRaster.h"

#include "FailurePrinting.h"
#include "ProgressRecorder.h"
#include "SamplePDFs.h"
#include "TempFolder.h"
#include "PictureFacts.h"
#include "VipsRef.h"
#include "registry/ConverterRegistry.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stop_token>

namespace ostrel {
namespace {

using test::readPicture;
using test::listFolder;
using test::makePDF;
using test::numberedPages;
using test::SamplePage;
using test::SamplePDF;
using test::ProgressRecorder;
using test::readFile;
using test::writeFile;

// Failure texts are compared word for word. `unreadable` is also what a page too large to draw
// gives, and `damaged` goes with a page tree that loops.
const std::string unreadable = "Ostrel couldn't open this PDF.";
const std::string locked = "This PDF is locked with a password.";
const std::string pageless = "This PDF has no pages.";
const std::string damaged = "This PDF is damaged.";

// True when the JPEG's first Huffman table is the standard one for the DC coefficients of luminance,
// which a writer uses when it does not make tables for the picture.
bool usesStandardHuffmanTables(const Bytes& jpeg) {
    // Just these 16 counts are compared, not the symbols that follow them in the table.
    static constexpr std::uint8_t standardCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    // Starts behind the two bytes that open a JPEG. The condition keeps the marker and the length,
    // four bytes in all, within the buffer.
    for (std::size_t at = 2; at + 4 < jpeg.size();) {
        if (jpeg[at] != 0xFF) return false;
        const std::uint8_t marker = jpeg[at + 1];
        // The length is big-endian and counts its own two bytes but not the two of the marker. A
        // segment at 20 with length 67 is therefore followed by one at 20 + 2 + 67 = 89.
        const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        // A table needs 17 bytes after the length: one for its class and number, then the 16
        // counts. The bounds are checked before they are read.
        if (marker == 0xC4 && at + 4 + 17 <= jpeg.size()) {
            // The byte 0x00 means a DC table with number 0. The answer rests on the first table
            // segment; later ones are not looked at.
            return jpeg[at + 4] == 0x00 && std::equal(std::begin(standardCounts), std::end(standardCounts),
                                                      jpeg.begin() + static_cast<std::ptrdiff_t>(at) + 5);
        }
        // What follows is coded data without segment lengths, so the walk can't go on past it.
        if (marker == 0xDA) return false;  // the picture's data begins
        at += 2 + length;
    }
    return false;
}

// The filter type of each row of an 8-bit RGB PNG, from its decompressed image data.
std::vector<std::uint8_t> pngRowFilters(const Bytes& png) {
    // Reads a big-endian 32-bit number. The bytes are widened first, because shifting a plain int
    // by 24 could run into its sign bit.
    const auto number = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    std::uint32_t width = 0;
    Bytes compressed;
    // Skips the 8-byte signature. A chunk is a length, a type, the data and a checksum, so it
    // takes 12 bytes more than its data.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = number(at);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at) + 4, png.begin() + static_cast<std::ptrdiff_t>(at) + 8);
        // A chunk that claims to reach past the end of the file stops the walk before its data is
        // touched.
        if (at + 12 + length > png.size()) break;
        if (type == "IHDR") width = number(at + 8);
        // The image data may be split over several IDAT chunks that form one zlib stream, so they
        // are joined before decompression.
        if (type == "IDAT") compressed.insert(compressed.end(), png.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                                              png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 12 + length;
    }
    // Room for 64 MiB. A page of 1224 × 1584 pixels needs 1584 × 3673 = 5,818,032 bytes; a picture
    // that doesn't fit makes uncompress fail, and the result is empty.
    Bytes rows(64u << 20);
    uLongf size = rows.size();
    if (width == 0 || uncompress(rows.data(), &size, compressed.data(), compressed.size()) != Z_OK) return {};
    std::vector<std::uint8_t> filters;
    // A row is one filter byte followed by three bytes a pixel, so 1224 pixels give a stride of
    // 3673. Another pixel format would make the loop below read picture data as filters.
    const std::size_t stride = 1 + std::size_t{width} * 3;
    for (std::size_t at = 0; at < size; at += stride) filters.push_back(rows[at]);
    return filters;
}

// GoogleTest builds a new fixture for each test, so tests share neither files nor recorded
// progress.
class PDFPagesConverterTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    ProgressRecorder progress;

    // Writes the file and describes it as a PDF whatever the bytes are, which is how broken and
    // plain text input reaches the converter.
    InputFile pdf(const std::string& name, const Bytes& bytes) {
        writeFile(folder / name, bytes);
        return InputFile{folder / name, InputKind::pdf, "com.adobe.pdf"};
    }

    // A default stop token has no source behind it, so a run without one can't be cancelled. With
    // default settings the pictures land beside the PDF.
    ConversionOutcome run(const std::vector<InputFile>& files, ImageFormat format = ImageFormat::png, int threads = 1,
                          std::stop_token stop = {}, ConversionSettings settings = {}) {
        return PDFPagesConverter(threads).run(Conversion::pdfPages(format), files, settings, progress.callback(), stop);
    }

    // The grey level at a fraction of the picture's width and height.
    static double greyAt(const std::filesystem::path& file, double fx, double fy) {
        const auto image = readPicture(readFile(file));
        if (!image) return -1;
        // One less than the width maps the fraction 1 to the last column: 0.99 of a picture 1224
        // wide is column 1210.
        return image->valueAt(static_cast<int>(fx * (image->width - 1)), static_cast<int>(fy * (image->height - 1)));
    }

    // The resolution the picture records, in dots per inch.
    static double dpiOf(const std::filesystem::path& file) {
        // libvips reads from this buffer without copying it, so the bytes are declared before the
        // image and outlive it.
        const Bytes bytes = readFile(file);
        test::VipsRef image;
        image.image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
        // libvips counts pixels per millimetre, and an inch has 25.4 of them: 144 dots per inch
        // are stored as about 5.67.
        return image.image ? vips_image_get_xres(image.image) * 25.4 : 0;
    }

    // A file that can't be read as a picture gives 0 × 0, which matches no size expected here.
    static std::pair<int, int> sizeOf(const std::filesystem::path& file) {
        const auto image = readPicture(readFile(file));
        return image ? std::pair{image->width, image->height} : std::pair{0, 0};
    }
};

TEST_F(PDFPagesConverterTest, OffersPNGThenJPGAndHandlesOnlyPages) {
    const PDFPagesConverter converter;
    // Nothing is written at this path; the offers come out all the same.
    const InputFile one{"/p/a.pdf", InputKind::pdf, "com.adobe.pdf"};
    const std::vector<ConversionOffer> expected{
        ConversionOffer(Conversion::pdfPages(ImageFormat::png), OfferGroup::pagesTo, "PNG"),
        ConversionOffer(Conversion::pdfPages(ImageFormat::jpeg), OfferGroup::pagesTo, "JPG")};
    EXPECT_EQ(converter.offers({one}, {}), expected);
    EXPECT_EQ(converter.offers({one, one, one}, {}), expected);
    // HEIC pages are accepted although they aren't among the offers, so what is offered and what
    // is handled are separate rules.
    EXPECT_TRUE(converter.handles(Conversion::pdfPages(ImageFormat::heic)));
    EXPECT_FALSE(converter.handles(Conversion::pdfToWord()));
    EXPECT_EQ(run({pdf("a.pdf", makePDF(numberedPages(1)))}, ImageFormat::png, 1, {}, {}).saved.size(), 1u);
    // A conversion that isn't to pages gives an empty outcome, without a failure, even for a PDF
    // that could be read.
    EXPECT_EQ(PDFPagesConverter().run(Conversion::pdfToWord(), {pdf("b.pdf", makePDF(numberedPages(1)))}, {},
                                      progress.callback(), {}),
              ConversionOutcome{});
}

TEST_F(PDFPagesConverterTest, OnePDFGivesWordOfferThenPageOffersThroughTheRegistry) {
    const InputFile one{"/p/a.pdf", InputKind::pdf, "com.adobe.pdf"};
    std::vector<std::string> titles;
    // The converter alone gives PNG and JPG; the Word offer ahead of them comes in through the
    // registry.
    for (const ConversionOffer& offer : ConverterRegistry::standard().offers({one})) titles.push_back(offer.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Word, text only", "PNG", "JPG"}));
}

TEST_F(PDFPagesConverterTest, OnePageGivesOnePictureBesideItAtTwiceItsSize) {
    const InputFile invoice = pdf("invoice.pdf", makePDF(numberedPages(1)));
    const auto outcome = run({invoice});
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "invoice.png"});
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_FALSE(outcome.cancelled);
    // The first report is 0, before a page is done, and one more follows for the single page.
    EXPECT_EQ(progress.calls(), ProgressRecorder::steps({0, 1}, 1));
    // A page of 612 × 792 points is drawn at scale 2. With 72 points to the inch that makes 144
    // pixels to the inch, the resolution checked next.
    EXPECT_EQ(sizeOf(outcome.saved[0]), (std::pair{1224, 1584}));
    EXPECT_NEAR(dpiOf(outcome.saved[0]), 144, 0.5);  // it prints at the page's size
    // The marker in the top left corner is black; the rest of the page is white.
    EXPECT_LT(greyAt(outcome.saved[0], 0.01, 0.01), 10);
    EXPECT_GT(greyAt(outcome.saved[0], 0.5, 0.9), 250);
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"invoice.pdf", "invoice.png"}));
}

TEST_F(PDFPagesConverterTest, TurnedPagesComeOutUpright) {
    struct Case {
        int rotate;
        std::pair<int, int> size;
        double markerX, markerY;  // where the marker of the unturned page's top left corner ends up
    };
    // Turning clockwise moves the marker from the top left to the top right, then the bottom
    // right, then the bottom left. The quarter turns also swap width and height.
    for (const Case& c : {Case{0, {1224, 1584}, 0.01, 0.01}, Case{90, {1584, 1224}, 0.99, 0.01},
                          Case{180, {1224, 1584}, 0.99, 0.99}, Case{270, {1584, 1224}, 0.01, 0.99}}) {
        SCOPED_TRACE(c.rotate);
        SamplePDF sample = numberedPages(1);
        sample.pages[0].rotate = c.rotate;
        // A name for each angle keeps the files of the four turns apart in the one folder.
        const std::string name = "turned " + std::to_string(c.rotate);
        const auto outcome = run({pdf(name + ".pdf", makePDF(sample))});
        ASSERT_EQ(outcome.saved.size(), 1u);
        EXPECT_EQ(sizeOf(outcome.saved[0]), c.size);
        EXPECT_LT(greyAt(outcome.saved[0], c.markerX, c.markerY), 10);
        // The opposite corner has to be white, so a picture that is dark all over doesn't pass.
        EXPECT_GT(greyAt(outcome.saved[0], 1 - c.markerX, 1 - c.markerY), 250);
    }
}

TEST_F(PDFPagesConverterTest, TheCropBoxDecidesTheSizeAndWhatIsShown) {
    // PDF coordinates count y upwards from the bottom edge, so 742 to 792 is the top strip of a
    // page 792 points high.
    SamplePDF sample = numberedPages(3);
    // The top left 100 × 50 points, which hold the marker in their left part.
    sample.pages[0].cropBox = std::array<double, 4>{0, 742, 100, 792};
    // 0.2 points make 0.4 pixels, which would round to none; the size is raised to one pixel.
    sample.pages[1].cropBox = std::array<double, 4>{10, 10, 10.2, 10.2};
    // 0.25 points make 0.5 pixels, which rounds up to one by itself.
    sample.pages[2].cropBox = std::array<double, 4>{10, 10, 10.25, 10.25};
    const auto outcome = run({pdf("cropped.pdf", makePDF(sample))});
    ASSERT_EQ(outcome.saved.size(), 3u);
    EXPECT_EQ(sizeOf(outcome.saved[0]), (std::pair{200, 100}));
    // The marker is 80 pixels wide and the picture 200, so a tenth of the width falls inside it
    // and nine tenths well outside.
    EXPECT_LT(greyAt(outcome.saved[0], 0.1, 0.2), 10);
    EXPECT_GT(greyAt(outcome.saved[0], 0.9, 0.2), 250);
    EXPECT_EQ(sizeOf(outcome.saved[1]), (std::pair{1, 1}));
    EXPECT_EQ(sizeOf(outcome.saved[2]), (std::pair{1, 1}));
}

TEST_F(PDFPagesConverterTest, PageSizesInPixels) {
    struct Case {
        double width, height;
        std::optional<PageRaster::PixelSize> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // A width of 0 still gives one pixel, but negative, infinite and undefined sizes give none.
    // Converting a double such as 1e300 to int is undefined in C++, so the range has to be judged
    // before the conversion.
    for (const Case& c : {
             Case{612, 792, PageRaster::PixelSize{1224, 1584}},
             Case{0.2, 0.2, PageRaster::PixelSize{1, 1}},
             Case{0.25, 0.75, PageRaster::PixelSize{1, 2}},  // 0.5 rounds away from zero; 1.5 likewise
             Case{0, 10, PageRaster::PixelSize{1, 20}},
             Case{8192, 8192, PageRaster::PixelSize{16384, 16384}},  // 2^28 pixels: the most one picture holds
             Case{14'400, 14'400, std::nullopt},               // the largest PDF page: far too many pixels
             Case{20'000, 10, std::nullopt},                   // wider than any drawing surface
             Case{nan, 10, std::nullopt},
             Case{infinity, 10, std::nullopt},
             Case{10, -1, std::nullopt},
             Case{1e300, 1e300, std::nullopt},
         }) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(PageRaster::pixelSize(c.width, c.height, PDFPagesConverter::scale), c.expected);
    }
}

TEST_F(PDFPagesConverterTest, PageNamesPadTheNumberToTheDigitsOfThePageCount) {
    struct Case {
        int number, count;
        std::string tail;  // after the stem, kept when the name is shortened
    };
    // A single page gets no number. From two pages on there are at least two digits, and more as
    // the count needs them: page 7 of 100 is " 007" and page 1 of 1000 is " 0001".
    for (const Case& c : {Case{1, 1, ""}, Case{1, 2, " 01"}, Case{9, 9, " 09"}, Case{12, 12, " 12"},
                          Case{7, 100, " 007"}, Case{100, 100, " 100"}, Case{1, 1000, " 0001"},
                          Case{1000, 1000, " 1000"}}) {
        const OutputName name = PDFPagesConverter::pageFileName("report", c.number, c.count);
        EXPECT_EQ(name.stem, "report") << c.number << "/" << c.count;
        EXPECT_EQ(name.tail, c.tail) << c.number << "/" << c.count;
    }
}

TEST_F(PDFPagesConverterTest, SeveralPagesGoIntoANewFolderNamedAfterThePDF) {
    const InputFile report = pdf("report.pdf", makePDF(numberedPages(12, 72, 72)));
    const auto outcome = run({report});
    std::vector<std::filesystem::path> expected;
    std::set<std::string> names;
    for (int i = 1; i <= 12; ++i) {
        // Pads by hand instead of calling pageFileName, so the expected names don't depend on the
        // code under test.
        const std::string name = "report " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png";
        expected.push_back(folder / "report" / name);
        names.insert(name);
    }
    // The vector checks page order as well; the folder listing below is a set and can show just
    // which names exist.
    EXPECT_EQ(outcome.saved, expected);
    EXPECT_EQ(listFolder(folder / "report"), names);
    // Thirteen reports for twelve pages: the 0 at the start and one for each page.
    EXPECT_EQ(progress.calls(), ProgressRecorder::steps({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12));

    // A second run finds the folder taken: its pages go into "report (1)", named as before.
    const auto again = run({report});
    ASSERT_EQ(again.saved.size(), 12u);
    EXPECT_EQ(again.saved.front(), folder / "report (1)" / "report 01.png");
    EXPECT_EQ(listFolder(folder / "report"), names);
}

TEST_F(PDFPagesConverterTest, TwoPagesAreSeveralAndGoIntoAFolderToo) {
    const InputFile brief = pdf("brief.pdf", makePDF(numberedPages(2, 72, 72)));
    const auto outcome = run({brief});
    EXPECT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "brief" / "brief 01.png",
                                                                  folder / "brief" / "brief 02.png"}));
    // The pages are nowhere beside the PDF; the folder is the one new entry.
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"brief", "brief.pdf"}));
}

TEST_F(PDFPagesConverterTest, AHundredPagesAreNumberedWithThreeDigitsInPageOrderOnSeveralThreads) {
    const InputFile long_ = pdf("long.pdf", makePDF(numberedPages(100, 20, 20)));
    const auto outcome = run({long_}, ImageFormat::png, 4);
    ASSERT_EQ(outcome.saved.size(), 100u);
    // Four threads may finish pages out of order, but the saved paths must still follow the page
    // order.
    for (int i = 0; i < 100; ++i) {
        char name[16];
        // The longest name, "long 100.png", takes 13 bytes with its terminator, so 16 are enough.
        std::snprintf(name, sizeof name, "long %03d.png", i + 1);
        EXPECT_EQ(outcome.saved[static_cast<std::size_t>(i)], folder / "long" / name);
    }
    const auto calls = progress.calls();
    ASSERT_EQ(calls.size(), 101u);
    // Progress has to climb by exactly one from 0 to 100, without gaps or repeats, whichever
    // thread ends a page.
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], (std::pair{double(i), 100}));
}

TEST_F(PDFPagesConverterTest, PagesDrawnOnSeveralThreadsAreTheSameAsOnOne) {
    SamplePDF sample = numberedPages(6);
    // A page with a picture and a turned one are mixed in, so the threads have unlike pages to
    // draw.
    sample.pages[2].picture = true;
    sample.pages[4].rotate = 90;
    const InputFile source = pdf("same.pdf", makePDF(sample));
    const auto serial = run({source}, ImageFormat::png, 1);
    const auto parallel = run({source}, ImageFormat::png, 4);
    ASSERT_EQ(serial.saved.size(), 6u);
    ASSERT_EQ(parallel.saved.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // The second run finds the folder "same" taken and uses another, so the file names are
        // compared and not the whole paths.
        EXPECT_EQ(parallel.saved[i].filename(), serial.saved[i].filename());
        // Compared byte for byte, so nothing in a file may depend on the thread that drew it or on
        // the time.
        EXPECT_EQ(readFile(parallel.saved[i]), readFile(serial.saved[i])) << i;
    }
}

TEST_F(PDFPagesConverterTest, JPGPagesAreOpaqueAndWhiteWhereThePageIsEmpty) {
    const auto outcome = run({pdf("scan.pdf", makePDF(numberedPages(1)))}, ImageFormat::jpeg);
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "scan.jpg"});
    const auto image = readPicture(readFile(outcome.saved[0]));
    ASSERT_TRUE(image);
    // The loader tells the format from the bytes, whatever the extension says.
    EXPECT_EQ(image->loader, "jpegload_buffer");
    // JPEG is lossy, so the bounds leave some room below pure white and above pure black.
    EXPECT_GT(image->valueAt(600, 1400), 245);
    EXPECT_LT(image->valueAt(10, 10), 30);
    // Tables made for each page would cost about half again the CPU for files 5 % smaller.
    EXPECT_TRUE(usesStandardHuffmanTables(readFile(outcome.saved[0])));
}

TEST_F(PDFPagesConverterTest, EachPageShowsItselfAloneOnTheSurfaceItsThreadKeeps) {
    // One thread draws all three pages on one surface. The first leaves a marker and a picture on it;
    // the second has neither; the third, smaller, takes the surface's top left corner.
    SamplePDF sample = numberedPages(3);
    sample.pages[0].picture = true;
    sample.pages[1].marker = false;
    sample.pages[2].width = 200;
    sample.pages[2].height = 100;
    sample.pages[2].lines.clear();
    const InputFile source = pdf("kept.pdf", makePDF(sample));
    for (ImageFormat format : {ImageFormat::jpeg, ImageFormat::png}) {
        SCOPED_TRACE(title(format));
        const auto outcome = run({source}, format, 1);
        ASSERT_EQ(outcome.saved.size(), 3u);
        // The resolution is checked on all three pages, also on the one smaller than the surface.
        for (const auto& page : outcome.saved) EXPECT_NEAR(dpiOf(page), 144, 0.5);

        const auto first = readPicture(readFile(outcome.saved[0]));
        ASSERT_TRUE(first);
        EXPECT_EQ(std::pair(first->width, first->height), (std::pair{1224, 1584}));
        EXPECT_LT(first->valueAt(12, 12), 30);
        // The picture's top stripe is blue with half its green: red, green and blue in their places.
        const std::vector<double> stripe = first->pixel(612, 680);
        // Three bands mean that there is no alpha channel in either format.
        ASSERT_EQ(stripe.size(), 3u);
        // The expected colour is near (0, 128, 255). With red and blue exchanged, this check and
        // the last would both fail.
        EXPECT_LT(stripe[0], 40);
        EXPECT_NEAR(stripe[1], 128, 30);
        EXPECT_GT(stripe[2], 215);

        EXPECT_EQ(sizeOf(outcome.saved[1]), (std::pair{1224, 1584}));
        // The first page is dark at this very point, so a surface that wasn't cleared would show
        // here.
        EXPECT_GT(greyAt(outcome.saved[1], 0.01, 0.01), 225) << "the first page's marker";
        EXPECT_GT(greyAt(outcome.saved[1], 0.5, 0.43), 225) << "the first page's picture";

        // Its rows are read at the surface's stride: the marker stays 80 pixels square in its corner.
        EXPECT_EQ(sizeOf(outcome.saved[2]), (std::pair{400, 200}));
        EXPECT_LT(greyAt(outcome.saved[2], 0.05, 0.05), 30);
        // This is about pixel (59, 69), still within the 80 pixel square. Rows read at a wrong
        // stride would slant the marker away from it.
        EXPECT_LT(greyAt(outcome.saved[2], 0.15, 0.35), 30);
        EXPECT_GT(greyAt(outcome.saved[2], 0.05, 0.8), 225);
        // About pixel (199, 39): level with the marker but to its right, so it must be white.
        EXPECT_GT(greyAt(outcome.saved[2], 0.5, 0.2), 225);
        EXPECT_GT(greyAt(outcome.saved[2], 0.99, 0.99), 225);
    }
}

TEST_F(PDFPagesConverterTest, PNGPagesFilterEveryRowTheSameWay) {
    // Choosing each row's filter took some 40 % more time for files 5 % smaller.
    const auto outcome = run({pdf("text.pdf", makePDF(numberedPages(1)))}, ImageFormat::png);
    ASSERT_EQ(outcome.saved.size(), 1u);
    const std::vector<std::uint8_t> filters = pngRowFilters(readFile(outcome.saved[0]));
    // One filter for each of the 1584 pixel rows; an empty result from the parser stops the test
    // here.
    ASSERT_EQ(filters.size(), 1584u);
    // Filter 2 stores the difference from the row above. The first row has none above it and is
    // left out of the comparison.
    EXPECT_EQ(std::set<std::uint8_t>(filters.begin() + 1, filters.end()), std::set<std::uint8_t>{2}) << "up";
}

TEST_F(PDFPagesConverterTest, TIFFIsWrittenWhenAskedForThoughNotOffered) {
    const auto outcome = run({pdf("t.pdf", makePDF(numberedPages(1)))}, ImageFormat::tiff);
    // The extension is "tiff", spelled in full, while JPEG pages get the short "jpg".
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "t.tiff"});
    const auto image = readPicture(readFile(outcome.saved[0]));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->loader, "tiffload_buffer");
}

TEST_F(PDFPagesConverterTest, LockedEmptyAndUnreadableFilesFailWhileTheOthersAreConverted) {
    SamplePDF secret = numberedPages(2);
    secret.userPassword = "secret";
    SamplePDF restricted = numberedPages(1);
    restricted.userPassword = "";  // encrypted, but opens without a password
    const Bytes good = makePDF(numberedPages(3, 100, 100));
    // Half of the file is cut off, and with it the cross-reference data that a PDF keeps at its
    // end.
    const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));

    const auto outcome = run({pdf("locked.pdf", makePDF(secret)), pdf("restricted.pdf", makePDF(restricted)),
                              pdf("empty.pdf", test::pagelessPDF()), pdf("text.pdf", toBytes("not a PDF at all")),
                              pdf("truncated.pdf", truncated), pdf("good.pdf", good)});
    // Failures come in the order of the input, and so do the saved files, with the PDFs that
    // failed left out.
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"locked.pdf", locked},
                                                                 {"empty.pdf", pageless},
                                                                 {"text.pdf", unreadable},
                                                                 {"truncated.pdf", unreadable}}));
    EXPECT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "restricted.png", folder / "good" / "good 01.png",
                                                                  folder / "good" / "good 02.png",
                                                                  folder / "good" / "good 03.png"}));
    // The total counts just the pages that can be converted: 1 of restricted.pdf and 3 of
    // good.pdf. The four failed files add nothing.
    EXPECT_EQ(progress.calls(), ProgressRecorder::steps({0, 1, 2, 3, 4}, 4));
    // The locked PDF has two pages, so a folder would have been its place.
    EXPECT_FALSE(std::filesystem::exists(folder / "locked"));
}

TEST_F(PDFPagesConverterTest, WhenEveryFileFailsProgressIsReportedOnceAndNothingIsWritten) {
    const auto outcome = run({pdf("a.pdf", toBytes("%PDF-1.4 broken")), pdf("b.pdf", test::pagelessPDF())});
    EXPECT_EQ(outcome.failures.size(), 2u);
    EXPECT_TRUE(outcome.saved.empty());
    // With no page to convert, the total is 0 and the single report is 0 of 0.
    EXPECT_EQ(progress.calls(), ProgressRecorder::steps({0}, 0));
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"a.pdf", "b.pdf"}));
}

TEST_F(PDFPagesConverterTest, AnUnboundedPageFailsItsPDFAfterTheEarlierPagesWhileTheNextPDFIsConverted) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        test::TempFolder place;
        SamplePDF sample = numberedPages(5, 100, 100);
        // 14,400 points come to 28,800 pixels a side at scale 2, more than one picture can hold,
        // so page 3 can't be drawn.
        sample.pages[2].width = sample.pages[2].height = 14'400;
        writeFile(place / "huge.pdf", makePDF(sample));
        writeFile(place / "next.pdf", makePDF(numberedPages(1)));
        const auto outcome =
            run({InputFile{place / "huge.pdf", InputKind::pdf, "com.adobe.pdf"},
                 InputFile{place / "next.pdf", InputKind::pdf, "com.adobe.pdf"}},
                ImageFormat::png, threads);
        EXPECT_EQ(outcome.saved, (std::vector<std::filesystem::path>{place / "huge" / "huge 01.png",
                                                                      place / "huge" / "huge 02.png",
                                                                      place / "next.png"}));
        EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"huge.pdf", unreadable}}));
        // Pages 4 and 5 are small enough to draw but must not appear, even when another of the
        // three threads could have drawn them by then.
        EXPECT_EQ(listFolder(place / "huge"), (std::set<std::string>{"huge 01.png", "huge 02.png"}));
    }
}

TEST_F(PDFPagesConverterTest, APageTreeThatLoopsSaysThePDFIsDamagedAndKeepsThePagesItHas) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        test::TempFolder place;
        writeFile(place / "loop.pdf", test::loopingPageTreePDF(0, 3));
        writeFile(place / "partly.pdf", test::loopingPageTreePDF(1, 2));
        const auto outcome = run({InputFile{place / "loop.pdf", InputKind::pdf, "com.adobe.pdf"},
                                  InputFile{place / "partly.pdf", InputKind::pdf, "com.adobe.pdf"}},
                                 ImageFormat::png, threads);
        EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"loop.pdf", damaged}, {"partly.pdf", damaged}}));
        // The picture keeps its number and its folder although it is the only one saved: the page
        // count of the PDF decides that, not how many pages succeed.
        EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{place / "partly" / "partly 01.png"});
        // loop.pdf yields no page and must not leave an empty folder.
        EXPECT_EQ(listFolder(place.path()), (std::set<std::string>{"loop.pdf", "partly.pdf", "partly"}));
    }
}

TEST(PDFPagesConverterThreadsTest, AsManyAsTheProcessorsThisProcessMayRunOn) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // The count follows the processors allowed to the process, not all those of the machine, and
    // stops at 16.
    EXPECT_EQ(PDFPagesConverter::defaultThreads(), std::min(16, CPU_COUNT(&allowed)));
    // Held to one processor, as `taskset -c 0` or a container would hold it.
    cpu_set_t one;
    CPU_ZERO(&one);
    // Looks for the first allowed processor instead of assuming number 0, which may lie outside
    // the allowed set.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    // Kept and compared later, so that the full set is restored before the check and the tests
    // that follow aren't held to one processor.
    const int held = PDFPagesConverter::defaultThreads();
    ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(held, 1);
}

TEST_F(PDFPagesConverterTest, AFolderThatIsGoneFailsEachPDF) {
    const auto outcome = run({pdf("a.pdf", makePDF(numberedPages(2)))}, ImageFormat::png, 1, {},
                             ConversionSettings{.destination = OutputDestination::folder(folder / "gone")});
    // A chosen folder that is missing is reported against the PDF by file name; it isn't created.
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"a.pdf", ConversionError::folderMissing("gone").errorDescription()}}));
    // The total is already 2, so the pages are counted even though nothing can be saved.
    EXPECT_EQ(progress.calls(), ProgressRecorder::steps({0}, 2));
}

TEST_F(PDFPagesConverterTest, CancellingAfterAPageRemovesThatPDFsPagesAndTouchesNoFurtherPDF) {
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        test::TempFolder place;
        writeFile(place / "five.pdf", makePDF(numberedPages(5, 100, 100)));
        writeFile(place / "later.pdf", makePDF(numberedPages(1)));
        writeFile(place / "one.pdf", makePDF(numberedPages(1)));
        std::stop_source stop;
        std::vector<double> seen;
        std::set<std::string> whenCancelled;
        // Calls the converter directly, because the callback has to do more than record: it
        // cancels the run from within.
        const auto outcome = PDFPagesConverter(threads).run(
            Conversion::pdfPages(ImageFormat::png),
            {InputFile{place / "one.pdf", InputKind::pdf, "com.adobe.pdf"},
             InputFile{place / "five.pdf", InputKind::pdf, "com.adobe.pdf"},
             InputFile{place / "later.pdf", InputKind::pdf, "com.adobe.pdf"}},
            {},
            [&](double done, int) {
                // There is no lock here, so with four threads this needs the converter to make its
                // progress calls one at a time.
                seen.push_back(done);
                // The third finished page is the second of five.pdf, since one.pdf accounts for
                // the first. The cancellation thus lands in the middle of a PDF.
                if (done == 3) {
                    // request_stop runs the registered stop callbacks on this thread before it
                    // returns, so the listing taken next already shows what they removed.
                    stop.request_stop();
                    // The pages go as the run is cancelled, not only once it has ended: the process
                    // that runs it may be ended right after.
                    whenCancelled = listFolder(place.path());
                }
            },
            stop.get_token());
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{place / "one.png"}) << "the PDF done before stays";
        // Nothing is reported after 3, even if other threads were busy with a page at that moment.
        EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 3}));
        const std::set<std::string> before{"one.png", "one.pdf", "five.pdf", "later.pdf"};
        EXPECT_EQ(whenCancelled, before);
        EXPECT_EQ(listFolder(place.path()), before) << "no page of the cancelled PDF, shown or hidden";
    }
}

TEST_F(PDFPagesConverterTest, CancellingBeforeTheFirstPageLeavesNoEmptyFolder) {
    std::stop_source stop;
    // The token is already stopped when the run begins, so it has to be checked before the first
    // page is saved.
    stop.request_stop();
    const auto outcome = run({pdf("many.pdf", makePDF(numberedPages(3, 50, 50)))}, ImageFormat::png, 2,
                             stop.get_token());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.saved.empty());
    // The three pages are still counted and the start is reported; no page follows.
    EXPECT_EQ(progress.calls(), ProgressRecorder::steps({0}, 3));
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"many.pdf"}));
}

TEST_F(PDFPagesConverterTest, APDFWhoseFirstPageFailsLeavesNoEmptyFolder) {
    SamplePDF sample = numberedPages(2);
    // The first page is too large to draw while the second is fine. The failure ends the whole
    // PDF, so the second isn't saved either.
    sample.pages[0].width = sample.pages[0].height = 14'400;
    const auto outcome = run({pdf("first.pdf", makePDF(sample))});
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"first.pdf", unreadable}}));
    // With no page before the failure there is nothing to keep, and so no folder "first".
    EXPECT_EQ(listFolder(folder.path()), (std::set<std::string>{"first.pdf"}));
}

} // namespace
} // namespace ostrel
