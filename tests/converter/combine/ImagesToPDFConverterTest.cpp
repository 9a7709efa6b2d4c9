/*
 * Runs ImagesToPDFConverter on made pictures and reads the resulting PDF back for page sizes,
 * stream filters, colour spaces and raw image bytes. Upright JPEGs are expected to be carried byte
 * for byte, transparent pictures to stay lossless with a soft mask, and turned or other opaque
 * ones to be encoded as JPEG again. Page sizes follow from pixels * 72 / resolution, taken
 * separately across and down. Pages are written as the run goes, so a bad picture costs only its
 * own page, while a stop or a write error leaves no file behind.
 */
#include "combine/ImagesToPDFConverter.h"

#include "ConversionFixture.h"
#include "OddFileNames.h"
#include "PDFReading.h"
#include "PictureEdits.h"
#include "image/ImageConverter.h"
#include "output/FaultyCalls.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace ostrel {
namespace {

using test::greyAt;
using test::listFolder;
using test::Noise;
using test::PictureRecipe;
using test::readFile;
using test::writeFile;
using test::readPDF;
using test::ReadPDF;

// Shared by the failure cases: garbage, truncated data and impossible sizes are all reported to
// the user with this one sentence.
const std::string unreadable = "Ostrel couldn't read this image.";

class ImagesToPDFConverterTest : public test::ConversionFixture {
protected:
    // Progress is recorded in progressCalls through recorder(). A test can pass its own file
    // system calls to make writing fail.
    ConversionOutcome run(const std::vector<InputFile>& files, ConversionSettings settings = {},
                          std::stop_token stop = {}, const FileSystemCalls& calls = FileSystemCalls::system()) {
        return ImagesToPDFConverter(calls).run(Conversion::combinePDF(), files, settings, recorder(), stop);
    }

    ConversionError diskFull() const {
        return ConversionError::cannotWrite(folder.path().filename(), "the disk is full");
    }

    // Falls back to an empty ReadPDF after a failed read, because ASSERT cannot be used where a
    // value is returned. Callers assert the number of pages before they index into them.
    ReadPDF written(const std::filesystem::path& path) {
        std::string error;
        auto read = readPDF(readFile(path), &error);
        EXPECT_TRUE(read) << error;
        return read.value_or(ReadPDF{});
    }
};

TEST_F(ImagesToPDFConverterTest, OffersAndConversion) {
    const ImagesToPDFConverter converter;
    const InputFile one{"/p/a.png", InputKind::image, "public.png"};
    EXPECT_EQ(converter.accepts(), InputKindSet{InputKind::image});
    // A single picture is offered too, but as a plain conversion to PDF; from two up the offer
    // moves to the combining group under another title.
    EXPECT_EQ(converter.offers({one}, {}),
              std::vector<ConversionOffer>{ConversionOffer(Conversion::combinePDF(), OfferGroup::to, "PDF")});
    const std::vector<ConversionOffer> several{
        ConversionOffer(Conversion::combinePDF(), OfferGroup::combine, "One PDF")};
    EXPECT_EQ(converter.offers({one, one}, {}), several);
    EXPECT_EQ(converter.offers({one, one, one}, {}), several);
    EXPECT_TRUE(converter.handles(Conversion::combinePDF()));
    EXPECT_FALSE(converter.handles(Conversion::animatedGIF()));
    EXPECT_FALSE(converter.handles(Conversion::convert(ImageFormat::jpeg)));
}

TEST_F(ImagesToPDFConverterTest, TheOfferUsesTheQualityChoiceOnlyForPicturesMadeJPEGAgain) {
    // Writes the picture and detects it from disk, so the offer works from a real file. A failed
    // detection fails the test and still returns an input, because the lambda has to return
    // something.
    const auto file = [this](const std::string& name, const PictureRecipe& recipe) {
        writeFile(folder / name, test::makePicture(recipe));
        const auto input = InputFile::detect(folder / name);
        EXPECT_TRUE(input) << name;
        return input.value_or(InputFile{});
    };
    const InputFile upright = file("upright.jpg", {.suffix = ".jpg"});
    const InputFile grey = file("grey.jpg", {.suffix = ".jpg", .grey = true});
    const InputFile turned = file("turned.jpg", {.suffix = ".jpg", .orientation = 6});
    const InputFile cmyk = file("cmyk.jpg", {.suffix = ".jpg", .cmyk = true});
    const InputFile opaque = file("opaque.png", {.suffix = ".png"});
    const InputFile clear = file("clear.png", {.suffix = ".png", .alpha = true});
    // Never written: the offer has to cope with a file that is gone.
    const InputFile missing{folder / "missing.png", InputKind::image, "public.png"};
    struct Case {
        std::vector<InputFile> files;
        bool usesQuality;
    };
    // One picture that must be encoded again is enough to make the quality matter, as upright with
    // turned shows. Carried JPEGs and lossless transparent pictures do not count, alone or
    // together. A file that cannot be read counts as if it might need the choice.
    const Case cases[] = {
        {{upright}, false}, {{upright, grey, clear}, false}, {{turned}, true},         {{cmyk}, true},
        {{opaque}, true},   {{clear, opaque}, true},         {{upright, turned}, true}, {{missing}, true},
    };
    const ImagesToPDFConverter converter;
    for (const Case& c : cases) {
        const auto offers = converter.offers(c.files, {});
        ASSERT_EQ(offers.size(), 1u);
        std::string names;
        // Names the selection in the failure message, since the cases share one assertion.
        for (const auto& f : c.files) names += f.url.filename().string() + " ";
        EXPECT_EQ(offers[0].usesQuality(), c.usesQuality) << names;
    }
}

TEST_F(ImagesToPDFConverterTest, AnEmptySelectionDoesNothing) {
    // Nothing saved, nothing failed, not cancelled and no progress step, not even 0.
    EXPECT_EQ(run({}), ConversionOutcome{});
    EXPECT_TRUE(progressCalls.empty());
}

TEST_F(ImagesToPDFConverterTest, UprightJPEGsGoInByteForByteOnPagesOfTheirRecordedSize) {
    const InputFile plain = picture("photo.jpg", {.width = 300, .height = 200, .noResolution = true});
    const InputFile dense =
        picture("dense.jpg", {.width = 300, .height = 200, .dpi = 300, .verticalDPI = 300});
    const InputFile wide = picture("wide.jpg", {.width = 300, .height = 200, .dpi = 300, .verticalDPI = 150});
    const InputFile grey = picture("grey.jpg", {.width = 90, .height = 60, .grey = true, .noResolution = true});
    const InputFile progressive =
        picture("progressive.jpg", {.width = 90, .height = 60, .progressive = true, .noResolution = true});

    const auto outcome = run({plain, dense, wide, grey, progressive});
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "photo.pdf"});
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_FALSE(outcome.cancelled);
    // A step of 0 comes before the first picture, then one step for each of the five files.
    EXPECT_EQ(progressCalls, steps({0, 1, 2, 3, 4, 5}, 5));

    const ReadPDF pdf = written(outcome.saved[0]);
    EXPECT_EQ(pdf.title, "photo");
    EXPECT_EQ(pdf.creator, "Ostrel");
    ASSERT_EQ(pdf.pages.size(), 5u);
    // Points are pixels * 72 / resolution. Dense is 300 * 72 / 300 = 72 by 200 * 72 / 300 = 48;
    // wide has only 150 down, so its height is 200 * 72 / 150 = 96. Without a resolution a pixel
    // counts as one point.
    const double sizes[5][2] = {{300, 200}, {72, 48}, {72, 96}, {90, 60}, {90, 60}};
    const InputFile* files[5] = {&plain, &dense, &wide, &grey, &progressive};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(pdf.pages[i].width, sizes[i][0], 1e-3) << files[i]->url;
        EXPECT_NEAR(pdf.pages[i].height, sizes[i][1], 1e-3) << files[i]->url;
        EXPECT_EQ(pdf.pages[i].filter, "/DCTDecode") << files[i]->url;
        // The image stream must equal the file on disk. This holds for the grey and the
        // progressive JPEG too, so neither is a reason to encode again.
        EXPECT_EQ(pdf.pages[i].rawImage, readFile(files[i]->url)) << files[i]->url << " is carried unchanged";
    }
    EXPECT_EQ(pdf.pages[3].colourSpace, "/DeviceGray");
    // The last two arguments are fractions of the page, across and down. The picture is white on
    // the left and black on the right, so these samples catch a page drawn mirrored or empty.
    EXPECT_GT(greyAt(readFile(outcome.saved[0]), 0, 0.1, 0.5), 230);
    EXPECT_LT(greyAt(readFile(outcome.saved[0]), 0, 0.9, 0.5), 25);
}

TEST_F(ImagesToPDFConverterTest, PicturesWithoutAResolutionTheyMeanGetPagesOfTheirPixelSize) {
    // States 300 per inch. The TIFFs d, e and f are this picture with the resolution spoilt, so a
    // page of 120 × 80 shows that the spoilt value was turned down, not that none was there.
    const Bytes tiff = test::makePicture({.suffix = ".tif", .width = 120, .height = 80, .dpi = 300});
    const std::vector<InputFile> files{
        input("a.webp", test::withoutWebPMetadata(test::makePicture({.suffix = ".webp", .width = 120, .height = 80}))),
        picture("b.gif", {.width = 120, .height = 80}),
        picture("c.png", {.width = 120, .height = 80, .noResolution = true}),
        input("d.tif", test::withTIFFResolution(tiff, test::TIFFResolution::zeroDenominator)),
        // libvips reads an infinite resolution as the largest float: a page of no size.
        input("e.tif", test::withTIFFResolution(tiff, test::TIFFResolution::infiniteFloat)),
        input("f.tif", test::withTIFFResolution(tiff, test::TIFFResolution::noNumber)),
        input("g.tif", tiff),
    };
    const auto outcome = run(files);
    ASSERT_EQ(outcome.saved.size(), 1u);
    EXPECT_TRUE(outcome.failures.empty());
    const ReadPDF pdf = written(outcome.saved[0]);
    ASSERT_EQ(pdf.pages.size(), files.size());
    // Leaves out the last file, the one whose resolution is usable. The others fall back to one
    // point for each pixel.
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        EXPECT_NEAR(pdf.pages[i].width, 120, 1e-3) << files[i].url;
        EXPECT_NEAR(pdf.pages[i].height, 80, 1e-3) << files[i].url;
    }
    // 120 * 72 / 300 = 28.8 points. Without this check a converter that ignored resolutions
    // altogether would pass.
    EXPECT_NEAR(pdf.pages.back().width, 120 * 72 / 300.0, 1e-2) << "a recorded resolution still counts";
}

TEST_F(ImagesToPDFConverterTest, AResolutionStatedAcrossAloneHoldsDownToo) {
    // 300 × 200 pixels marked 300 per inch across and with no resolution down: 72 × 48 points, as
    // at 300 by 300. The JPEG states it in an Exif block without JFIF, which libvips passes over;
    // libvips reads the TIFF's as 0 down.
    const InputFile jpeg = input(
        "across.jpg", test::withExifResolutionAcrossOnly(test::makePicture({.width = 300, .height = 200}), 300));
    const InputFile tiff = input(
        "across.tif",
        test::withoutTIFFYResolution(test::makePicture({.suffix = ".tif", .width = 300, .height = 200, .dpi = 300})));
    const auto outcome = run({jpeg, tiff});
    ASSERT_EQ(outcome.saved.size(), 1u);
    EXPECT_TRUE(outcome.failures.empty());
    const ReadPDF pdf = written(outcome.saved[0]);
    ASSERT_EQ(pdf.pages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(pdf.pages[i].width, 72, 1e-3) << i;
        // 200 * 72 / 300 = 48. Had the missing direction fallen back to 72 per inch, the page
        // would be 200 points high.
        EXPECT_NEAR(pdf.pages[i].height, 48, 1e-3) << i;
    }
    // The resolution only shapes the page around the picture, so reading it from another block is
    // no reason to touch the JPEG.
    EXPECT_EQ(pdf.pages[0].rawImage, readFile(jpeg.url)) << "the JPEG is still carried unchanged";
}

TEST_F(ImagesToPDFConverterTest, AFileIsReadByItsNameAloneWhateverTheNameHolds) {
    // "photo[1]" was read with the header of a neighbouring "photo", and "b.jpg[shrink=2]" failed.
    const Bytes picture = test::makePicture({.width = 120, .height = 90, .dpi = 144});
    for (const std::string& name : test::namesReadAsOptions()) {
        // A folder for each name keeps files with similar names apart, so one cannot be read in
        // place of another.
        const std::filesystem::path own = folder / ("own " + name);
        std::filesystem::create_directory(own);
        const auto outcome = run({asInput(test::writeUnderOddName(own, name, picture))});
        ASSERT_EQ(outcome.saved.size(), 1u) << name << (outcome.failures.empty() ? "" : outcome.failures[0].message);
        const ReadPDF pdf = written(outcome.saved[0]);
        ASSERT_EQ(pdf.pages.size(), 1u) << name;
        // 120 * 72 / 144 = 60 and 90 * 72 / 144 = 45. The size proves that the header came from
        // this very file.
        EXPECT_NEAR(pdf.pages[0].width, 60, 1e-3) << name;
        EXPECT_NEAR(pdf.pages[0].height, 45, 1e-3) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the name and not two whole byte
        // buffers.
        EXPECT_TRUE(pdf.pages[0].rawImage == picture) << name << " is carried unchanged";
    }
}

TEST_F(ImagesToPDFConverterTest, APictureConvertedToPNGFirstKeepsItsPageSize) {
    // A WebP records no resolution; its PNG must not make one up.
    const InputFile webp =
        input("photo.webp", test::withoutWebPMetadata(test::makePicture({.suffix = ".webp", .width = 600, .height = 400})));
    // Takes the real route through the PNG converter, so the test covers what that converter
    // writes together with what this one reads.
    const auto converted = ImageConverter().run(Conversion::convert(ImageFormat::png), {webp}, {}, {}, {});
    ASSERT_EQ(converted.saved.size(), 1u);
    const auto outcome = run({asInput(converted.saved[0])});
    ASSERT_EQ(outcome.saved.size(), 1u);
    const ReadPDF pdf = written(outcome.saved[0]);
    ASSERT_EQ(pdf.pages.size(), 1u);
    // A PNG states whole pixels per metre: 2835 for 72 per inch.
    EXPECT_NEAR(pdf.pages[0].width, 600, 0.1);
    // 2835 pixels per metre are 72.009 per inch, so 600 pixels give 599.93 points and 400 give
    // 399.95. The tolerance of 0.1 covers this rounding but not a different resolution.
    EXPECT_NEAR(pdf.pages[0].height, 400, 0.1);
}

TEST_F(ImagesToPDFConverterTest, TurnedJPEGsAreDecodedUprightAndReencodedWithTheirResolutionsSwapped) {
    // Stored 400 × 300 with orientation 6, 300 pixels per inch across and 150 down: upright it is
    // 300 × 400 pixels, and its page 300 × 72 / 150 by 400 × 72 / 300 points.
    const InputFile turned =
        picture("turned.jpg",
                {.width = 400, .height = 300, .orientation = 6, .dpi = 300, .verticalDPI = 150});
    const auto outcome = run({turned});
    ASSERT_EQ(outcome.saved.size(), 1u);
    const ReadPDF pdf = written(outcome.saved[0]);
    ASSERT_EQ(pdf.pages.size(), 1u);
    // With the resolutions left unswapped the page would be 300 * 72 / 300 = 72 by 400 * 72 / 150
    // = 192 points.
    EXPECT_NEAR(pdf.pages[0].width, 144, 1e-3);
    EXPECT_NEAR(pdf.pages[0].height, 96, 1e-3);
    EXPECT_EQ(pdf.pages[0].filter, "/DCTDecode");
    EXPECT_EQ(pdf.pages[0].imageWidth, 300);
    EXPECT_EQ(pdf.pages[0].imageHeight, 400);
    // The pixels were turned, so the stored stream cannot be the original file, unlike that of an
    // upright JPEG.
    EXPECT_NE(pdf.pages[0].rawImage, readFile(turned.url));
    // The stored left half (white) is on top once turned.
    const Bytes bytes = readFile(outcome.saved[0]);
    // Both samples lie on the middle column, one near the top and one near the bottom, so a
    // picture left unturned would not show this split.
    EXPECT_GT(greyAt(bytes, 0, 0.5, 0.1), 230);
    EXPECT_LT(greyAt(bytes, 0, 0.5, 0.9), 25);
}

TEST_F(ImagesToPDFConverterTest, TransparentPicturesStayLosslessAndOpaqueOnesBecomeJPEG) {
    // One picture for each way in: transparent, opaque with a resolution, opaque without one, and
    // a TIFF.
    const InputFile clear = picture("clear.png", {.width = 80, .height = 60, .alpha = true, .noResolution = true});
    const InputFile opaque = picture("opaque.png", {.width = 80, .height = 60, .dpi = 144});
    const InputFile bare = picture("bare.png", {.width = 80, .height = 60, .noResolution = true});
    const InputFile tiff = picture("scan.tif", {.width = 80, .height = 60, .dpi = 300});

    const auto outcome = run({clear, opaque, bare, tiff});
    ASSERT_EQ(outcome.saved.size(), 1u) << (outcome.failures.empty() ? "" : outcome.failures[0].message);
    const ReadPDF pdf = written(outcome.saved[0]);
    ASSERT_EQ(pdf.pages.size(), 4u);

    EXPECT_EQ(pdf.pages[0].filter, "/FlateDecode");
    // The transparency travels as a soft mask beside the colours, which JPEG data has no place
    // for. That is why this page is not encoded as JPEG.
    EXPECT_TRUE(pdf.pages[0].hasSoftMask);
    EXPECT_NEAR(pdf.pages[0].width, 80, 1e-3);
    const Bytes bytes = readFile(outcome.saved[0]);
    // The left side is white and the upper half opaque, so the page shows the picture here.
    EXPECT_GT(greyAt(bytes, 0, 0.1, 0.2), 230);
    // 85 is the mean of pure red, (255 + 0 + 0) / 3. A page flattened onto white would give about
    // 255 instead.
    EXPECT_NEAR(greyAt(bytes, 0, 0.1, 0.8), 85, 5) << "the transparent half lets the red below show";

    EXPECT_EQ(pdf.pages[1].filter, "/DCTDecode");
    EXPECT_FALSE(pdf.pages[1].hasSoftMask);
    // 80 * 72 / 144 = 40. The PNG stores whole pixels per metre, 5669 for 144 per inch, which
    // gives 40.002 points and needs the wider tolerance.
    EXPECT_NEAR(pdf.pages[1].width, 40, 1e-2) << "144 pixels per inch from the PNG's pHYs";
    EXPECT_NEAR(pdf.pages[1].height, 30, 1e-2);
    EXPECT_NEAR(pdf.pages[2].width, 80, 1e-3) << "a PNG without pHYs counts as 72 per inch";
    EXPECT_NEAR(pdf.pages[2].height, 60, 1e-3);
    // 80 * 72 / 300 = 19.2 points.
    EXPECT_NEAR(pdf.pages[3].width, 19.2, 1e-2) << "300 per inch from the TIFF";
    EXPECT_EQ(pdf.pages[3].filter, "/DCTDecode");
    // Starts at 1 because page 0 was sampled above, where its lower half is see-through. The
    // limits leave room for the loss of encoding as JPEG again.
    for (int page = 1; page < 4; ++page) {
        EXPECT_GT(greyAt(bytes, page, 0.1, 0.5), 220) << page;
        EXPECT_LT(greyAt(bytes, page, 0.9, 0.5), 35) << page;
    }
}

TEST_F(ImagesToPDFConverterTest, PagesKeepThePicturesColourProfile) {
    const InputFile jpeg = picture("wide.jpg", {.width = 40, .height = 30, .profile = "p3"});
    // Takes the path that decodes, turns and encodes again, where the profile has to be attached
    // anew. The JPEG before it is carried with its own, and the transparent PNG after it goes in
    // lossless.
    const InputFile turned = picture("turned.jpg", {.width = 40, .height = 30, .orientation = 8, .profile = "p3"});
    const InputFile clear = picture("clear.png", {.width = 40, .height = 30, .alpha = true, .profile = "p3"});
    const InputFile plain = picture("plain.png", {.width = 40, .height = 30});
    const auto outcome = run({jpeg, turned, clear, plain});
    ASSERT_EQ(outcome.saved.size(), 1u);
    const ReadPDF pdf = written(outcome.saved[0]);
    ASSERT_EQ(pdf.pages.size(), 4u);
    const Bytes p3 = test::shippedProfile("p3");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pdf.pages[i].colourSpace, "/ICCBased") << i;
        // The embedded profile must equal the shipped one byte for byte, so it is neither replaced
        // nor rewritten on any of the three paths.
        EXPECT_EQ(pdf.pages[i].colourProfile, p3) << i;
    }
    EXPECT_EQ(pdf.pages[0].rawImage, readFile(jpeg.url));
    // A picture without a profile gets the plain device colour space and does not inherit the one
    // from the pages before it.
    EXPECT_EQ(pdf.pages[3].colourSpace, "/DeviceRGB");
}

TEST_F(ImagesToPDFConverterTest, TheQualityChoiceDecidesTheSizeOfReencodedPages) {
    // Noise compresses badly, so the quality shows in the stream's size.
    const InputFile noisy = picture("noisy.png", {.width = 200, .height = 200, .noise = Noise::grey});
    // Starts at 0, so the first comparison also makes sure that the smallest quality yields data
    // at all.
    std::size_t previous = 0;
    // The order matters: each size is compared with the one before, so the qualities have to run
    // from lowest to highest.
    for (JPEGQuality quality : {JPEGQuality::small, JPEGQuality::good, JPEGQuality::best}) {
        // Asks for the page image alone, so the sizes compared are those of the JPEG data without
        // the PDF around it.
        const auto page = ImagesToPDFConverter::pageImage(noisy, value(quality));
        EXPECT_EQ(page.image.encoding, PDFPageImage::Encoding::jpeg);
        EXPECT_GT(page.image.data.size(), previous) << title(quality);
        previous = page.image.data.size();
    }
}

TEST_F(ImagesToPDFConverterTest, UnreadableFilesFailOnTheirOwn) {
    const InputFile first = picture("first.jpg", {.width = 60, .height = 40});
    const InputFile broken = input("broken.jpg", toBytes("not a picture at all"));
    const InputFile third = picture("third.png", {.width = 60, .height = 40});
    const auto outcome = run({first, broken, third});
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "first.pdf"});
    // Only the broken file is reported. The picture after it is still read and gets its page.
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"broken.jpg", unreadable}}));
    EXPECT_FALSE(outcome.cancelled);
    // A file that fails still counts as done, so the steps reach 3 of 3 even though the PDF has
    // two pages.
    EXPECT_EQ(progressCalls, steps({0, 1, 2, 3}, 3));
    EXPECT_EQ(written(outcome.saved[0]).pages.size(), 2u);
}

TEST_F(ImagesToPDFConverterTest, DamagedPicturesFailTheirFileAndNoPartialPageIsAdded) {
    const Bytes whole = test::makePicture({.width = 200, .height = 200});
    // The first half of a JPEG still begins with a valid header, so the damage is met only while
    // the pixels are decoded.
    const InputFile cut = input("cut.jpg", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    const Bytes png = test::makePicture({.suffix = ".png", .width = 200, .height = 200});
    // The same cut for a PNG, which reaches the page by another route than an upright JPEG. In
    // both cases half a picture must not become a page.
    const InputFile cutPNG = input("cut.png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
    // Claims 100000 × 100000 pixels: 40 GB once decoded.
    const InputFile huge =
        input("huge.png", test::claimingSize(test::makePicture({.suffix = ".png", .width = 40, .height = 30}), 100000, 100000));
    const InputFile good = picture("good.png", {.width = 60, .height = 40});

    const auto outcome = run({cut, cutPNG, huge, good});
    // The PDF is named after the first selected file although that file contributes no page.
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "cut.pdf"});
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{
                                    {"cut.jpg", unreadable}, {"cut.png", unreadable}, {"huge.png", unreadable}}));
    // Only good.png is left, so none of the three failures put a page into the file.
    EXPECT_EQ(written(outcome.saved[0]).pages.size(), 1u);
}

TEST_F(ImagesToPDFConverterTest, NothingReadableWritesNothing) {
    const InputFile a = input("a.jpg", toBytes("no"));
    const InputFile b = input("b.png", toBytes("nor this"));
    const auto before = listFolder(folder.path());
    const auto outcome = run({a, b});
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"a.jpg", unreadable}, {"b.png", unreadable}}));
    // Having nothing to write is a failure of the files and not a cancellation.
    EXPECT_FALSE(outcome.cancelled);
    // The file would be written page by page, so a run that ends without pages must leave no empty
    // PDF or temporary file.
    EXPECT_EQ(listFolder(folder.path()), before);
}

TEST_F(ImagesToPDFConverterTest, CancellingWritesNothing) {
    const InputFile a = picture("a.jpg", {.width = 40, .height = 30});
    const InputFile b = input("b.jpg", toBytes("broken"));
    const InputFile c = picture("c.jpg", {.width = 40, .height = 30});
    std::stop_source stop;
    const auto before = listFolder(folder.path());
    // Calls the converter directly, since the callback both records the step and requests the
    // stop.
    const auto outcome = ImagesToPDFConverter().run(
        Conversion::combinePDF(), {a, b, c}, {},
        [&](double done, int total) {
            recorder()(done, total);
            // The second step is reported after the broken file, so by then one page and one
            // failure exist.
            if (done == 2) stop.request_stop();
        },
        stop.get_token());
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"b.jpg", unreadable}})) << "earlier failures stay";
    // The third picture is never reported: the stop is seen before it counts as done.
    EXPECT_EQ(progressCalls, steps({0, 1, 2}, 3));
    // The page made for a.jpg goes with the rest, as a stop keeps no partial PDF.
    EXPECT_EQ(listFolder(folder.path()), before);
}

TEST_F(ImagesToPDFConverterTest, EachPageGoesIntoTheFileAsSoonAsItsPictureIsReady) {
    // The run holds one picture at a time: a page is written before the next picture is read, not
    // kept with all the others until the end.
    const InputFile photo = picture("photo.jpg", {.width = 400, .height = 300, .noise = Noise::colour});
    const InputFile drawing = picture("drawing.png", {.width = 300, .height = 200, .alpha = true, .noise = Noise::colour});
    const InputFile last = picture("last.png", {.width = 40, .height = 30});
    test::FaultyCalls counting;  // no faults: it counts what is written
    std::vector<long> writtenAt;
    // The callback notes the number of bytes written so far at each step. Entry 0 is taken before
    // the first picture, and entry k after the kth.
    const auto outcome = ImagesToPDFConverter(counting).run(
        Conversion::combinePDF(), {photo, drawing, last}, {},
        [&](double, int) { writtenAt.push_back(counting.written); }, {});
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "photo.pdf"});
    // The opening step and one for each picture. The indexes below rely on it.
    ASSERT_EQ(writtenAt.size(), 4u);
    // An upright JPEG is carried unchanged, so once its step is reported at least its whole file
    // size must have been written.
    EXPECT_GE(writtenAt[1], static_cast<long>(std::filesystem::file_size(photo.url)));
    // 300 × 200 is 60000, one byte for each pixel and so a low floor for three colour samples.
    // Pages held back until the end would leave the count nearly the same between the steps.
    EXPECT_GT(writtenAt[2], writtenAt[1] + 300 * 200);  // the picture's noise does not compress
    EXPECT_EQ(written(outcome.saved[0]).pages.size(), 3u);
}

TEST_F(ImagesToPDFConverterTest, AnExistingFileIsNeverReplaced) {
    const InputFile photo = picture("photo.jpg", {.width = 40, .height = 30});
    writeFile(folder / "photo.pdf", "mine");
    const auto outcome = run({photo});
    // The taken name gets a number in brackets, and the existing file stays as it was.
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "photo (1).pdf"});
    EXPECT_EQ(readFile(folder / "photo.pdf"), toBytes("mine"));
}

TEST_F(ImagesToPDFConverterTest, TheFirstFileNamesThePDFAndChoosesItsFolderEvenWhenUnreadable) {
    // A second folder, apart from the one that holds the pictures, so that the saved path shows
    // which of the two was used.
    test::TempFolder chosen;
    const InputFile broken = input("broken.jpg", toBytes("broken"));
    const InputFile photo = picture("photo.jpg", {.width = 40, .height = 30});
    ConversionSettings settings;
    settings.destination = OutputDestination::folder(chosen.path());
    const auto outcome = run({broken, photo}, settings);
    // Name and destination are settled by the selection, not by which picture turns out readable:
    // the file is broken.pdf although its only page comes from photo.jpg.
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{chosen / "broken.pdf"});
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"broken.jpg", unreadable}}));
}

TEST_F(ImagesToPDFConverterTest, AMissingFolderFailsTheFirstFileAlone) {
    const InputFile a = picture("a.jpg", {.width = 40, .height = 30});
    const InputFile b = picture("b.jpg", {.width = 40, .height = 30});
    ConversionSettings settings;
    // Never created, so the destination is missing when the run begins.
    settings.destination = OutputDestination::folder(folder / "gone");
    const auto outcome = run({a, b}, settings);
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"a.jpg", ConversionError::folderMissing("gone").errorDescription()}}));
    // The folder is checked before the first picture, so no step is reported and the failure is
    // recorded once, under the first file.
    EXPECT_TRUE(progressCalls.empty());
}

TEST_F(ImagesToPDFConverterTest, AFullDiskLeavesNoPartialFile) {
    const InputFile a = picture("a.jpg", {.width = 300, .height = 300});
    test::FaultyCalls calls;
    calls.writeError = ENOSPC;
    // The PDF has to grow past this allowance for the error to strike, and by then part of it has
    // been written.
    calls.writeAllowance = 1000;
    const auto before = listFolder(folder.path());
    // Settings and stop token keep their empty defaults; only the file system calls are replaced.
    const auto outcome = run({a}, {}, {}, calls);
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"a.jpg", diskFull().errorDescription()}}));
    // Listing the whole folder also catches a partial file left under a temporary name.
    EXPECT_EQ(listFolder(folder.path()), before);
}

} // namespace
} // namespace ostrel
