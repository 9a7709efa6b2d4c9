/*
 * Writes small PDFs into memory with PDFDocumentWriter and reads them back through readPDF and
 * greyAt, so that both the stored objects and the drawn pages are checked. The pictures come from
 * pixels() and jpeg(), and collect() gathers the output. A writer takes its pages through addPage,
 * and finish must run before the bytes are read as a PDF. The remaining tests cover refused
 * pictures, a document without pages and output that grows page by page.
 */
#include "combine/PDFDocumentWriter.h"

#include "PDFReading.h"
#include "PictureRecipe.h"
#include "combine/Deflater.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::greyAt;
using test::readPDF;

// Pixels with the left half white and the right half black; with alpha, the bottom half transparent.
PDFPageImage pixels(int width, int height, int components, bool alpha) {
    PDFPageImage image;
    image.encoding = PDFPageImage::Encoding::pixels;
    image.width = width;
    image.height = height;
    image.components = components;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Samples are interleaved, row by row from the top, one byte each: 30 by 20 with 3
            // components gives 1800 bytes.
            for (int c = 0; c < components; ++c) image.data.push_back(x < width / 2 ? 255 : 0);
            // Alpha is a plane of its own with one byte per pixel, 600 for 30 by 20, whatever the
            // number of components.
            if (alpha) image.alpha.push_back(y < height / 2 ? 255 : 0);
        }
    }
    return image;
}

// A sink that keeps what it is given in `bytes`.
PDFDocumentWriter::Sink collect(Bytes& bytes) {
    // The sink holds a reference, so `bytes` has to outlive the writer. Pieces are appended in the
    // order they arrive.
    return [&bytes](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); };
}

// Width and height are taken from the caller and not read from the file, and the component count
// is fixed at 3, so the file has to be a colour JPEG of that size.
PDFPageImage jpeg(const Bytes& file, int width, int height) {
    PDFPageImage image;
    image.encoding = PDFPageImage::Encoding::jpeg;
    image.width = width;
    image.height = height;
    image.components = 3;
    image.data = file;
    return image;
}

TEST(PDFDocumentWriterTest, PagesPicturesAndInformationReadBackWithPopplerAndQpdf) {
    const Bytes photo = test::makeJPEG(60, 40);
    Bytes pdf;
    // The three escaped bytes are an en dash in UTF-8, so the title also tests text outside ASCII.
    PDFDocumentWriter writer(collect(pdf), "Ferien \xE2\x80\x93 Strand", "Ostrel");
    // The page size is in points and independent of the pixels: here 60 by 40 pixels are stretched
    // to 720 by 480 points.
    writer.addPage(jpeg(photo, 60, 40), {720, 480});
    writer.addPage(pixels(30, 20, 3, false), {30.5, 20.25});
    writer.addPage(pixels(30, 20, 3, true), {300, 200});
    writer.addPage(pixels(10, 10, 1, false), {10, 10});
    EXPECT_EQ(writer.pageCount(), 4);
    writer.finish();

    std::string error;
    const auto read = readPDF(pdf, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_FALSE(read->repaired);
    EXPECT_EQ(read->title, "Ferien \xE2\x80\x93 Strand");
    EXPECT_EQ(read->creator, "Ostrel");
    ASSERT_EQ(read->pages.size(), 4u);

    const auto& jpegPage = read->pages[0];
    EXPECT_DOUBLE_EQ(jpegPage.width, 720);
    EXPECT_DOUBLE_EQ(jpegPage.height, 480);
    EXPECT_EQ(jpegPage.filter, "/DCTDecode");
    EXPECT_EQ(jpegPage.colourSpace, "/DeviceRGB");
    EXPECT_EQ(jpegPage.rawImage, photo) << "the JPEG file goes into the page byte for byte";
    EXPECT_EQ(jpegPage.imageWidth, 60);
    EXPECT_EQ(jpegPage.imageHeight, 40);

    EXPECT_DOUBLE_EQ(read->pages[1].width, 30.5);
    EXPECT_DOUBLE_EQ(read->pages[1].height, 20.25);
    EXPECT_EQ(read->pages[1].filter, "/FlateDecode");
    EXPECT_FALSE(read->pages[1].hasSoftMask);
    EXPECT_TRUE(read->pages[2].hasSoftMask);
    EXPECT_EQ(read->pages[3].colourSpace, "/DeviceGray");

    // Each picture fills its page: white on the left, black on the right.
    for (int page = 0; page < 4; ++page) {
        // The height 0.2 lies in the upper half, which is opaque on page 2 as well, so one pair of
        // limits serves all four pages.
        EXPECT_GT(greyAt(pdf, page, 0.1, 0.2), 230) << "page " << page;
        EXPECT_LT(greyAt(pdf, page, 0.9, 0.2), 25) << "page " << page;
    }
    // The transparent half lets the red under the page show through.
    EXPECT_NEAR(greyAt(pdf, 2, 0.1, 0.8), 85, 5);
    // Plain red averages (255 + 0 + 0) / 3 = 85. The samples here are black and would give about 0
    // if the mask were ignored.
    EXPECT_NEAR(greyAt(pdf, 2, 0.9, 0.8), 85, 5);
}

TEST(PDFDocumentWriterTest, ColourProfilesThatFitTheSamplesBecomeICCBasedColourSpaces) {
    const Bytes p3 = test::shippedProfile("p3");
    Bytes greyLabel = p3;
    // Bytes 16 to 19 of an ICC header name the colour space of the data. Only this label changes;
    // the rest is still the RGB profile.
    std::copy_n("GRAY", 4, greyLabel.begin() + 16);
    struct Row {
        const char* name;
        int components;
        Bytes profile;
        std::string space;
    };
    // A profile is kept only where its label matches the component count, RGB with 3 and grey with
    // 1. Otherwise the page falls back to the plain device space for its count. The 100-byte row
    // is shorter than the 128-byte ICC header.
    const std::vector<Row> rows{
        {"RGB profile on RGB samples", 3, p3, "/ICCBased"},
        {"no profile", 3, {}, "/DeviceRGB"},
        {"grey profile on RGB samples", 3, greyLabel, "/DeviceRGB"},
        {"RGB profile on grey samples", 1, p3, "/DeviceGray"},
        {"grey profile on grey samples", 1, greyLabel, "/ICCBased"},
        {"CMYK profile", 3, test::shippedProfile("cmyk"), "/DeviceRGB"},
        {"too short to be a profile", 3, Bytes(p3.begin(), p3.begin() + 100), "/DeviceRGB"},
    };
    Bytes pdf;
    PDFDocumentWriter writer(collect(pdf), "t", "Ostrel");
    for (const Row& row : rows) {
        PDFPageImage image = pixels(8, 8, row.components, false);
        image.colourProfile = row.profile;
        writer.addPage(std::move(image), {8, 8});
    }
    writer.finish();
    const auto read = readPDF(pdf);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->repaired);
    // The loop below indexes pages by row, so the counts have to agree first.
    ASSERT_EQ(read->pages.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(read->pages[i].colourSpace, rows[i].space) << rows[i].name;
        if (rows[i].space == "/ICCBased") {
            EXPECT_EQ(read->pages[i].colourProfile, rows[i].profile) << rows[i].name;
            EXPECT_EQ(read->pages[i].profileComponents, rows[i].components) << rows[i].name;
        }
    }
}

TEST(PDFDocumentWriterTest, RefusesPicturesThatDoNotAgreeWithTheirSizes) {
    // True only when addPage throws exactly the PDF encoding error. A picture that is accepted
    // gives false, and an exception of another type leaves the lambda and fails the test.
    const auto refused = [](PDFPageImage image, PageSize size) {
        Bytes pdf;
        PDFDocumentWriter writer(collect(pdf), "t", "Ostrel");
        // Measured after construction, so that anything the writer puts out before the first page
        // isn't counted against the picture.
        const std::size_t header = pdf.size();
        try {
            writer.addPage(std::move(image), size);
        } catch (const ConversionError& error) {
            EXPECT_EQ(writer.pageCount(), 0);
            EXPECT_EQ(pdf.size(), header) << "nothing of a refused picture is written";
            return error == ConversionError::encodingFailed("PDF");
        }
        return false;
    };
    PDFPageImage shortData = pixels(10, 10, 3, false);
    // Leaves 299 of the 300 bytes that 10 by 10 pixels with 3 components need.
    shortData.data.pop_back();
    EXPECT_TRUE(refused(shortData, {10, 10}));
    PDFPageImage shortAlpha = pixels(10, 10, 3, true);
    // The colour samples stay complete here; only the mask is one byte short, 99 instead of 100.
    shortAlpha.alpha.pop_back();
    EXPECT_TRUE(refused(shortAlpha, {10, 10}));
    EXPECT_TRUE(refused(pixels(10, 10, 3, false), {0, 10}));
    EXPECT_TRUE(refused(pixels(10, 10, 3, false), {std::numeric_limits<double>::infinity(), 10}));
    PDFPageImage noSize = pixels(10, 10, 3, false);
    // The samples remain, so the picture has data but no width.
    noSize.width = 0;
    EXPECT_TRUE(refused(noSize, {10, 10}));
    EXPECT_TRUE(refused(jpeg({}, 10, 10), {10, 10}));
    PDFPageImage fourComponents = pixels(10, 10, 3, false);
    fourComponents.components = 4;
    EXPECT_TRUE(refused(fourComponents, {10, 10}));
}

TEST(PDFDocumentWriterTest, ADocumentWithoutPagesIsNotWritten) {
    Bytes pdf;
    PDFDocumentWriter writer(collect(pdf), "t", "Ostrel");
    // The exception has to come from finish, since creating the writer without pages is allowed.
    EXPECT_THROW(writer.finish(), ConversionError);
}

TEST(PDFDocumentWriterTest, EachPageIsWrittenAsItIsAddedAndCompressedPlanesGoInAsTheyAre) {
    Bytes pdf;
    PDFDocumentWriter writer(collect(pdf), "t", "Ostrel");
    const PDFPageImage whole = pixels(40, 20, 3, true);
    writer.addPage(whole, {40, 20});
    const std::size_t afterFirst = pdf.size();
    EXPECT_GT(afterFirst, 200u) << "the first page is in the output before the next comes";

    // Width, height and component count stay those of the unpacked picture; only the two planes
    // are replaced by their compressed form.
    PDFPageImage compressed = whole;
    compressed.encoding = PDFPageImage::Encoding::flate;
    compressed.data = Deflater::compress(whole.data);
    compressed.alpha = Deflater::compress(whole.alpha);
    writer.addPage(compressed, {40, 20});
    EXPECT_GT(pdf.size(), afterFirst);
    writer.finish();

    const auto read = readPDF(pdf);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->repaired);
    ASSERT_EQ(read->pages.size(), 2u);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(read->pages[page].filter, "/FlateDecode");
        EXPECT_TRUE(read->pages[page].hasSoftMask);
        EXPECT_GT(greyAt(pdf, page, 0.1, 0.2), 230) << "page " << page;
        EXPECT_LT(greyAt(pdf, page, 0.9, 0.2), 25) << "page " << page;
        EXPECT_NEAR(greyAt(pdf, page, 0.1, 0.8), 85, 5) << "page " << page;
    }
    // Page 0 was compressed by the writer and page 1 by Deflater beforehand. Equal stored bytes
    // show that both ways give the same stream and that the second wasn't compressed again. This
    // compares the colour plane; the masks are checked by the drawn pixels above.
    EXPECT_EQ(read->pages[0].rawImage, read->pages[1].rawImage);
}

} // namespace
} // namespace ostrel
