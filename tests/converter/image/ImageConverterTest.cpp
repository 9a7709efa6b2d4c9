/*
 * Runs the image converter on picture files written to a temporary folder and reads the results
 * back to compare format, size, pixels and metadata. A typical test writes an input through the
 * fixture, hands it to run with a Conversion, then checks the outcome (saved paths, failures,
 * cancellation) and the facts readPicture finds in the saved file. Offers and the registry are
 * asked without converting, and encode and fit are called directly where a test needs a state or a
 * budget that run does not take. The ASSERT lines guard the indexing and dereferencing that follow
 * them, so they must stay in front.
 */
#include "image/ImageConverter.h"

#include "OddFileNames.h"
#include "PictureEdits.h"
#include "PictureFacts.h"
#include "PictureRecipe.h"
#include "UnusualPictures.h"
#include "TempFolder.h"
#include "image/ImagePipeline.h"
#include "registry/ConverterRegistry.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel {
namespace {

using test::listFolder;
using test::Noise;
using test::PictureRecipe;
using test::readPicture;
using test::TempFolder;
using test::writePicture;

// GoogleTest builds a new fixture object for each test, so the progress recorded in one test is
// not seen by another. Within a test the folder is shared, and files written earlier influence the
// names that later outputs get.
class ImageConverterTest : public ::testing::Test {
protected:
    // The type is passed on as given and not detected from the file, so it has to agree with the
    // suffix in the spec. The name is independent of both: a test below writes "Small.JPEG" with
    // the suffix ".jpg".
    InputFile image(const std::string& name, const PictureRecipe& spec, const std::string& type) {
        return {writePicture(folder / name, spec), InputKind::image, type};
    }

    // A file of `size` bytes that nothing decodes: offers look at types and sizes only.
    InputFile sized(const std::string& name, std::uintmax_t size, InputKind kind, const std::string& type) {
        // The empty file has to exist first, since resize_file does not create one. Growing it
        // then sets the size without the test having to supply megabytes of content.
        test::writeFile(folder / name, Bytes{});
        std::filesystem::resize_file(folder / name, size);
        return {folder / name, kind, type};
    }

    // The default stop token belongs to no stop source and so never asks for a stop. A test that
    // wants to cancel calls the converter itself, with its own callback and token.
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings = {}, std::stop_token stop = {}) {
        return converter.run(conversion, files, settings, [this](double done, int total) { progress.emplace_back(done, total); }, stop);
    }

    TempFolder folder;
    ImageConverter converter;
    // Pairs of files done and files in total, in the order reported. Nothing clears the list
    // between runs, so a test with several runs looks at back() for the latest report, and one
    // that compares the whole list must run once.
    std::vector<std::pair<double, int>> progress;
};

// Joining the title and the raw group value lets one string comparison check both, and comparing
// the lists checks the order of the offers too.
std::vector<std::string> titles(const std::vector<ConversionOffer>& offers) {
    std::vector<std::string> result;
    for (const auto& offer : offers) result.push_back(offer.title + "/" + std::to_string(rawValue(offer.group)));
    return result;
}

// Offers depend on the declared types and file sizes alone, so files without any picture data
// serve here. The sizes lie clearly above or below the limits of 2 MB, 1 MB and 500 KB.
TEST_F(ImageConverterTest, OffersFollowTheTypesAndTheLargestSize) {
    const auto jpegA = sized("a.jpg", 3'000'000, InputKind::image, "public.jpeg");
    const auto jpegB = sized("b.jpg", 3'000'000, InputKind::image, "public.jpeg");
    const auto png5 = sized("c.png", 5'000'000, InputKind::image, "public.png");
    const auto heic = sized("d.heic", 100, InputKind::image, "public.heic");
    const auto svg = sized("e.svg", 9'000'000, InputKind::svg, "public.svg-image");
    const auto smallPNG = sized("f.png", 100, InputKind::image, "public.png");

    struct Case {
        std::vector<InputFile> files;
        std::vector<std::string> titles;  // title/group
    };
    // In these cases a single file gets its formats in group 0 and two files get them in group 1,
    // while size limits are in group 6. With a.jpg and f.png the larger file, 3 000 000 bytes,
    // brings in the three limits although the other has 100 bytes, and both formats are offered
    // because each is new to one of the files. An SVG gets no limits, even at 9 000 000 bytes.
    const Case cases[] = {
        {{jpegA, jpegB}, {"PNG/1", "2 MB/6", "1 MB/6", "500 KB/6"}},
        {{png5}, {"JPG/0", "2 MB/6", "1 MB/6", "500 KB/6"}},
        {{heic}, {"JPG/0", "PNG/0"}},
        {{jpegA, smallPNG}, {"JPG/1", "PNG/1", "2 MB/6", "1 MB/6", "500 KB/6"}},
        {{svg, smallPNG}, {"PNG/1"}},
        {{svg}, {"PNG/0"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(titles(converter.offers(c.files, {})), c.titles) << c.files.size();
    // Index 1 is the first limit after "JPG". Titles show only "2 MB", so this pins the number
    // behind it: 2 000 000 bytes, decimal and not 2 × 1024 × 1024.
    EXPECT_EQ(converter.offers({png5}, {})[1].conversion, Conversion::fitUnder(SizeLimit{2'000'000}));
}

TEST_F(ImageConverterTest, TakesTheImagePlaceOfTheProgramsTable) {
    const auto& registry = ConverterRegistry::standard();
    const FileConverter* forPNG = registry.converter(Conversion::convert(ImageFormat::png));
    ASSERT_NE(forPNG, nullptr);
    // The cast gives null for a converter of another class, so this checks which class the table
    // holds and not just that some converter answers.
    EXPECT_NE(dynamic_cast<const ImageConverter*>(forPNG), nullptr);
    // Comparing pointers shows that one and the same object serves both format changes and size
    // limits.
    EXPECT_EQ(registry.converter(Conversion::fitUnder(SizeLimit{1'000'000})), forPNG);
    EXPECT_TRUE(converter.handles(Conversion::convert(ImageFormat::tiff)));
    EXPECT_FALSE(converter.handles(Conversion::combinePDF()));
}

TEST_F(ImageConverterTest, ConvertsToEachFormatUprightKeepingTheMetadata) {
    // Orientation 6 means that the stored left edge belongs on top, so 120 × 90 stored pixels
    // become 90 × 120 upright. The extra dot in the name checks that only the last suffix is
    // replaced: "Holiday.large.png", not "Holiday.png".
    const auto photo = image("Holiday.large.jpg",
                             {.suffix = ".jpg", .width = 120, .height = 90, .orientation = 6, .artist = "Ann Example"},
                             "public.jpeg");
    struct Case {
        ImageFormat format;
        const char* name;
        const char* loader;
        bool keepsExif;
    };
    // libvips' TIFF writer has no Exif block; orientation and size are in TIFF's own tags.
    const Case cases[] = {
        {ImageFormat::png, "Holiday.large.png", "pngload_buffer", true},
        {ImageFormat::jpeg, "Holiday.large.jpg", "jpegload_buffer", true},
        {ImageFormat::tiff, "Holiday.large.tiff", "tiffload_buffer", false},
        {ImageFormat::heic, "Holiday.large.heic", "heifload_buffer", true},
    };
    for (const auto& c : cases) {
        const auto outcome = run(Conversion::convert(c.format), {photo});
        // Whether HEIC can be written depends on the libvips installation the tests run against,
        // so the expectation is picked at run time and both results are covered.
        if (c.format == ImageFormat::heic && !ImagePipeline::canEncodeHEIC()) {
            // Without an HEVC encoder the file fails with the honest message and nothing is written.
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_EQ(outcome.failures[0].message, "Ostrel couldn't save it as HEIC.");
            EXPECT_FALSE(std::filesystem::exists(folder / c.name));
            continue;
        }
        ASSERT_EQ(outcome.saved.size(), 1u) << c.name;
        EXPECT_TRUE(outcome.failures.empty());
        // A JPEG into the same folder keeps the original and takes the next free name.
        const auto written = c.format == ImageFormat::jpeg ? folder / "Holiday.large (1).jpg" : folder / c.name;
        EXPECT_EQ(outcome.saved[0], written);
        const auto facts = readPicture(written);
        ASSERT_TRUE(facts) << c.name;
        EXPECT_EQ(facts->loader, c.loader);
        EXPECT_EQ(facts->width, 90) << c.name;
        EXPECT_EQ(facts->height, 120) << c.name;
        // A file without an orientation tag counts as upright, the same as the value 1, so either
        // way of recording it passes.
        EXPECT_EQ(facts->orientation.value_or(1), 1) << c.name;
        // The recipe is light on its left side and dark on its right. After the quarter turn the
        // light side is on top, so row 10 is bright and row 110 dark; a turn the other way would
        // swap them.
        EXPECT_GT(facts->pixel(45, 10).at(0), 200) << c.name;
        EXPECT_LT(facts->pixel(45, 110).at(0), 50) << c.name;
        if (c.keepsExif) {
            EXPECT_EQ(facts->artist, "Ann Example") << c.name;
            // The Exif block carries its own copy of the picture's size. It has to be rewritten
            // with the upright 90 × 120, or it would contradict the pixels.
            EXPECT_EQ(facts->exifPixelXDimension, 90) << c.name;
            EXPECT_EQ(facts->exifPixelYDimension, 120) << c.name;
        }
    }
    // HEIC is the last case, so where it cannot be encoded this also shows that a failed file
    // still counts as done.
    EXPECT_EQ(progress.back(), (std::pair<double, int>{1, 1}));
}

TEST_F(ImageConverterTest, TransparencyIsKeptOnlyWhereTheFormatAndTheFileAllowIt) {
    // The recipe's alpha leaves the bottom half clear. The point (70, 50) used below lies in that
    // half, on the side where the colour is black, so white there can only come from flattening.
    const auto clear = image("clear.png", {.suffix = ".png", .alpha = true}, "public.png");
    const auto toJPEG = run(Conversion::convert(ImageFormat::jpeg), {clear});
    ASSERT_EQ(toJPEG.saved.size(), 1u);
    const auto jpeg = readPicture(toJPEG.saved[0]);
    ASSERT_TRUE(jpeg);
    EXPECT_FALSE(jpeg->hasAlpha);
    // The clear bottom half is white on the black side too.
    EXPECT_GT(jpeg->pixel(70, 50).at(0), 240);

    const auto toPNG = run(Conversion::convert(ImageFormat::png), {clear});
    ASSERT_EQ(toPNG.saved.size(), 1u);
    const auto png = readPicture(toPNG.saved[0]);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->hasAlpha);
    // Band 3 is the alpha of an RGBA pixel, and 0 means fully clear.
    EXPECT_EQ(png->pixel(70, 50).at(3), 0);

    // Pixels with alpha from a file whose properties do not declare it are flattened, even for PNG.
    auto loaded = ImagePipeline::load(clear.url);
    // Removing the property makes hasAlpha() answer no while the decoded image still has its alpha
    // band. That disagreement is why encode is called directly here, without going through a file.
    loaded.properties.erase(ImageProperties::hasAlpha);
    ASSERT_FALSE(loaded.hasAlpha());
    const auto flattened =
        readPicture(ImageConverter::encode(loaded.image, loaded.hasAlpha(), loaded.properties, ImageFormat::png, 1.0));
    ASSERT_TRUE(flattened);
    EXPECT_FALSE(flattened->hasAlpha);
    // Comparing the whole vector checks the number of bands as well: a leftover alpha value would
    // make it four long.
    EXPECT_EQ(flattened->pixel(70, 50), (std::vector<double>{255, 255, 255}));
}

TEST_F(ImageConverterTest, TheColourProfileTravelsWithThePixels) {
    // The first picture has a profile of its own that has to survive the conversion; the second is
    // grey with alpha, which has to be flattened before JPEG can hold it.
    const auto wide = image("wide.png", {.suffix = ".png", .profile = "p3"}, "public.png");
    const auto grey = image("grey.png", {.suffix = ".png", .grey = true, .alpha = true}, "public.png");
    const auto outcome = run(Conversion::convert(ImageFormat::jpeg), {wide, grey});
    ASSERT_EQ(outcome.saved.size(), 2u);
    const auto wideJPEG = readPicture(outcome.saved[0]);
    const auto greyJPEG = readPicture(outcome.saved[1]);
    ASSERT_TRUE(wideJPEG && greyJPEG);
    EXPECT_TRUE(wideJPEG->hasProfile);
    // Grey with alpha is flattened in sRGB: three bands, white where it was clear.
    EXPECT_EQ(greyJPEG->bands, 3);
    EXPECT_GT(greyJPEG->pixel(70, 50).at(0), 240);
}

TEST_F(ImageConverterTest, PicturesThatRecordNoResolutionAreWrittenAt72PerInch) {
    // One TIFF at 150 per inch serves three cases. With its resolution damaged it must fall back
    // to 72, and untouched, as "h.tif", it must keep 150, so the fallback is shown not to override
    // a usable value.
    const Bytes tiff = test::makePicture({.suffix = ".tif", .dpi = 150});
    struct Case {
        const char* name;
        Bytes file;
        const char* type;
        InputKind kind;
        double pixelsPerInch;
    };
    const Case cases[] = {
        {"a.webp", test::withoutWebPMetadata(test::makePicture({.suffix = ".webp"})), "org.webmproject.webp", InputKind::image, 72},
        {"b.gif", test::makePicture({.suffix = ".gif"}), "com.compuserve.gif", InputKind::image, 72},
        {"c.png", test::withoutPNGResolution(test::makePicture({.suffix = ".png"})), "public.png", InputKind::image, 72},
        {"d.tif", test::withTIFFResolution(tiff, test::TIFFResolution::zeroDenominator), "public.tiff", InputKind::image, 72},
        {"e.tif", test::withTIFFResolution(tiff, test::TIFFResolution::infiniteFloat), "public.tiff", InputKind::image, 72},
        {"f.svg", toBytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"/>)"), "public.svg-image",
         InputKind::svg, 72},
        {"g.jpg", test::makePicture({.suffix = ".jpg", .dpi = 300}), "public.jpeg", InputKind::image, 300},
        {"h.tif", tiff, "public.tiff", InputKind::image, 150},
    };
    for (const ImageFormat format : {ImageFormat::png, ImageFormat::jpeg}) {
        for (const Case& c : cases) {
            test::writeFile(folder / c.name, c.file);
            const auto outcome = run(Conversion::convert(format), {{folder / c.name, c.kind, c.type}});
            ASSERT_EQ(outcome.saved.size(), 1u) << c.name;
            const auto facts = readPicture(outcome.saved[0]);
            ASSERT_TRUE(facts) << c.name;
            // The tolerance is needed because PNG stores whole pixels per metre: 72 per inch is
            // 2834.65 per metre, written as 2835, which reads back as about 72.01.
            EXPECT_NEAR(facts->pixelsPerInch, c.pixelsPerInch, 0.5) << c.name << " as " << title(format);
            // Taking the output away leaves just the inputs in the folder, so one conversion does
            // not influence the name the next one gets.
            std::filesystem::remove(outcome.saved[0]);
        }
    }
}

// Both inputs give 300 across and no usable value down. The results are read in both directions,
// since a correct value across could hide a 0 or a 72 down.
TEST_F(ImageConverterTest, AResolutionStatedAcrossAloneIsWrittenDownToo) {
    struct Case {
        const char* name;
        Bytes file;
        const char* type;
    };
    const Case cases[] = {
        // An Exif block without JFIF, which libvips passes over.
        {"a.jpg", test::withExifResolutionAcrossOnly(test::makePicture({.suffix = ".jpg"}), 300), "public.jpeg"},
        // libvips reads it as 0 down.
        {"b.tif", test::withoutTIFFYResolution(test::makePicture({.suffix = ".tif", .dpi = 300})), "public.tiff"},
    };
    for (const ImageFormat format : {ImageFormat::png, ImageFormat::jpeg}) {
        for (const auto& [name, file, type] : cases) {
            test::writeFile(folder / name, file);
            const auto outcome = run(Conversion::convert(format), {{folder / name, InputKind::image, type}});
            ASSERT_EQ(outcome.saved.size(), 1u) << name;
            const auto facts = readPicture(outcome.saved[0]);
            ASSERT_TRUE(facts) << name;
            EXPECT_NEAR(facts->pixelsPerInch, 300, 0.5) << name << " as " << title(format);
            // The value down has to be taken from the one across, as neither input states it.
            EXPECT_NEAR(facts->pixelsPerInchDown, 300, 0.5) << name << " as " << title(format);
            std::filesystem::remove(outcome.saved[0]);
        }
    }
}

TEST_F(ImageConverterTest, APhotoTurnedUprightTurnsItsResolutionWithIt) {
    // 300 pixels per inch across and 150 down as stored; a quarter turn makes the rows columns.
    struct Case {
        int orientation;
        double across, down;
    };
    // Orientation 3 is a half turn, so rows stay rows and the values stay in place. Orientations
    // 5, 6 and 8 exchange rows and columns, so 300 across and 150 down become 150 across and 300
    // down.
    const Case cases[] = {{1, 300, 150}, {3, 300, 150}, {6, 150, 300}, {8, 150, 300}, {5, 150, 300}};
    for (const char* suffix : {".jpg", ".tif"}) {
        for (const Case& c : cases) {
            const std::string name = "turned-" + std::to_string(c.orientation) + suffix;
            test::writeFile(folder / name, test::makePicture({.suffix = suffix, .width = 90, .height = 60,
                                                              .orientation = c.orientation, .dpi = 300, .verticalDPI = 150}));
            // Kind and type come from detection here and are not stated by the test, as the loop
            // writes both JPEG and TIFF files.
            const auto input = InputFile::detect(folder / name);
            ASSERT_TRUE(input) << name;
            for (const ImageFormat format : {ImageFormat::png, ImageFormat::jpeg}) {
                const auto outcome = run(Conversion::convert(format), {*input});
                ASSERT_EQ(outcome.saved.size(), 1u) << name;
                const auto facts = readPicture(outcome.saved[0]);
                ASSERT_TRUE(facts) << name;
                // Exif orientations 5 to 8 are the ones that exchange width and height, so the 90
                // × 60 picture comes out 60 wide for them.
                const bool turned = c.orientation >= 5;
                EXPECT_EQ(facts->width, turned ? 60 : 90) << name;
                EXPECT_NEAR(facts->pixelsPerInch, c.across, 0.5) << name << " as " << title(format);
                EXPECT_NEAR(facts->pixelsPerInchDown, c.down, 0.5) << name << " as " << title(format);
                // "turned-1.jpg" and "turned-1.tif" would both become "turned-1.png"; removing the
                // first output keeps that name free for the second.
                std::filesystem::remove(outcome.saved[0]);
            }
        }
    }
}

// Once the pixels are turned, an orientation of 6 left in the XMP could make a reader turn them
// again, and the embedded thumbnail would still show the picture lying on its side.
TEST_F(ImageConverterTest, ATurnedPhotoLosesItsStaleXMPOrientationAndExifThumbnail) {
    // The packet holds a second property, dc:format, and the xpacket wrapper, so that the test can
    // tell an edit of the orientation from dropping or rebuilding the whole packet.
    const std::string xmp =
        R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">)"
        R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
        R"(<rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/" )"
        R"(xmlns:dc="http://purl.org/dc/elements/1.1/" tiff:Orientation="6" dc:format="image/jpeg"/>)"
        R"(</rdf:RDF></x:xmpmeta><?xpacket end="w"?>)";
    const auto photo = image("turned.jpg",
                             {.suffix = ".jpg", .width = 120, .height = 90, .orientation = 6, .xmp = xmp,
                              .exifThumbnail = true},
                             "public.jpeg");
    // The source is checked first: if the thumbnail or the orientation had never been written, the
    // checks for their absence further down would pass without proving anything.
    const auto original = readPicture(photo.url);
    ASSERT_TRUE(original);
    ASSERT_TRUE(original->hasExifThumbnail);
    ASSERT_FALSE(original->thumbnailEntries.empty());
    ASSERT_NE(original->xmp.find(R"(tiff:Orientation="6")"), std::string::npos);

    for (const ImageFormat format : {ImageFormat::jpeg, ImageFormat::png}) {
        const auto outcome = run(Conversion::convert(format), {photo});
        ASSERT_EQ(outcome.saved.size(), 1u);
        const auto facts = readPicture(outcome.saved[0]);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->width, 90);
        // The attribute is set to 1 and not removed. find returns npos when nothing matches, so
        // EXPECT_NE against npos means that the text is present.
        EXPECT_NE(facts->xmp.find(R"(tiff:Orientation="1")"), std::string::npos) << facts->xmp;
        EXPECT_EQ(facts->xmp.find(R"(tiff:Orientation="6")"), std::string::npos) << facts->xmp;
        EXPECT_NE(facts->xmp.find(R"(dc:format="image/jpeg")"), std::string::npos) << "the rest stays";
        EXPECT_NE(facts->xmp.find("<?xpacket end"), std::string::npos) << "the packet wrapper stays";
        EXPECT_FALSE(facts->hasExifThumbnail) << title(format);
        EXPECT_TRUE(facts->thumbnailEntries.empty()) << title(format);
    }
}

TEST_F(ImageConverterTest, SixteenBitPicturesStaySixteenBitInPNG) {
    for (const char* name : {"deep.png", "deep.tif"}) {
        const std::string file = name;
        // The suffix handed to the recipe starts at the first dot, so "deep.tif" gives ".tif".
        test::writeFile(folder / file, test::sixteenBitPicture(file.substr(file.find('.')), 40, 30, 0x1234));
        const InputFile deep{folder / file, InputKind::image, file.ends_with(".png") ? "public.png" : "public.tiff"};

        const auto toPNG = run(Conversion::convert(ImageFormat::png), {deep});
        ASSERT_EQ(toPNG.saved.size(), 1u) << name;
        const auto png = readPicture(toPNG.saved[0]);
        ASSERT_TRUE(png) << name;
        EXPECT_TRUE(png->sixteenBit) << name;
        // PNG is lossless, so the match can be exact. The value has two different bytes: a detour
        // through 8 bits would lose the lower one, 0x34.
        EXPECT_EQ(png->pixel(3, 3), (std::vector<double>{0x1234, 0x1234, 0x1234})) << name;

        const auto toJPEG = run(Conversion::convert(ImageFormat::jpeg), {deep});
        ASSERT_EQ(toJPEG.saved.size(), 1u) << name;
        const auto jpeg = readPicture(toJPEG.saved[0]);
        ASSERT_TRUE(jpeg) << name;
        EXPECT_FALSE(jpeg->sixteenBit);
        // 0x1234 is 4660, and dividing by 257 maps 65535 to 255, so about 18.1 is expected.
        // Clipping at the 8-bit maximum would give 255 and keeping the low byte 52, both far
        // outside the tolerance of 2, which allows for JPEG's loss.
        EXPECT_NEAR(jpeg->pixel(3, 3).at(0), 0x1234 / 257.0, 2.0) << "brought down to 8 bits, not cut off";
    }
}

TEST_F(ImageConverterTest, DrawsSVGAtTheChosenScaleNextToAnImage) {
    test::writeFile(folder / "logo.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)"
                                         R"(<circle cx="10" cy="10" r="8" fill="blue"/></svg>)");
    const InputFile svg{folder / "logo.svg", InputKind::svg, "public.svg-image"};
    const auto photo = image("photo.png", {.suffix = ".png"}, "public.png");
    ConversionSettings settings;
    // At four times the size, the 30 × 20 drawing becomes 120 × 80 pixels.
    settings.svgScale = SVGScale::x4;
    const auto outcome = run(Conversion::convert(ImageFormat::png), {svg, photo}, settings);
    // The photo's own name is taken by the source beside it, so its output gets " (1)", while
    // "logo.png" is still free.
    ASSERT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "logo.png", folder / "photo (1).png"}));
    const auto drawn = readPicture(outcome.saved[0]);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->width, 120);
    EXPECT_EQ(drawn->height, 80);
    EXPECT_TRUE(drawn->hasAlpha);
    // Pixel (110, 10) is the point (27.5, 2.5) of the drawing. The circle reaches only to x = 18,
    // so the background there must stay clear.
    EXPECT_EQ(drawn->pixel(110, 10).at(3), 0);
    // One report comes before the first file and one after each file. The whole list is compared,
    // so an extra or repeated report fails the test.
    EXPECT_EQ(progress, (std::vector<std::pair<double, int>>{{0, 2}, {1, 2}, {2, 2}}));
}

TEST_F(ImageConverterTest, FitsUnderTheLimitInTheFormatTheAlphaDecides) {
    const auto noise = image("noise.jpg", {.suffix = ".jpg[Q=95]", .width = 1000, .height = 750, .noise = Noise::colour}, "public.jpeg");
    // The input has to be over the limit, since a file already small enough is copied and the
    // search would not run. Noise compresses badly, which keeps the file large.
    ASSERT_GT(noise.byteCount(), 500'000);
    const auto clearNoise =
        image("clear.png", {.suffix = ".png", .width = 700, .height = 500, .alpha = true, .noise = Noise::colour}, "public.png");
    ASSERT_GT(clearNoise.byteCount(), 500'000);

    const auto outcome = run(Conversion::fitUnder(SizeLimit{500'000}), {noise, clearNoise});
    // The picture without alpha ends as JPEG and the one with alpha as PNG, because JPEG cannot
    // hold transparency.
    ASSERT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "noise under 500KB.jpg",
                                                                 folder / "clear under 500KB.png"}));
    for (const auto& path : outcome.saved) {
        EXPECT_LE(std::filesystem::file_size(path), 500'000u) << path;
        const auto facts = readPicture(path);
        ASSERT_TRUE(facts) << path;
        EXPECT_EQ(facts->loader, path.extension() == ".jpg" ? "jpegload_buffer" : "pngload_buffer");
    }
    EXPECT_TRUE(readPicture(outcome.saved[1])->hasAlpha);
}

TEST_F(ImageConverterTest, APictureBeyondTheHeldBudgetIsDecodedAgainForEachTryWithTheSameResult) {
    // A 16-bit picture of 16384 × 16384 pixels once took 2.6 GB here; beyond the budget none is kept.
    const auto noise = image("noise.jpg", {.suffix = ".jpg[Q=95]", .width = 1000, .height = 750, .noise = Noise::colour}, "public.jpeg");
    const auto clearNoise =
        image("clear.png", {.suffix = ".png", .width = 700, .height = 500, .alpha = true, .noise = Noise::colour}, "public.png");
    // Passed as the budget, this is far below what pictures of 750 000 and 350 000 pixels need, so
    // neither is kept in memory between tries.
    constexpr std::int64_t nothingHeld = 1000;
    for (const auto& file : {noise, clearNoise}) {
        const auto held = ImageConverter::fit(file.url, SizeLimit{500'000});
        const auto streamed = ImageConverter::fit(file.url, SizeLimit{500'000}, nothingHeld);
        EXPECT_EQ(streamed.format, held.format) << file.url;
        // The budget may change how often the file is decoded, but not a single byte of the
        // answer.
        EXPECT_TRUE(streamed.bytes == held.bytes) << file.url;
    }
    // Damage found while a try reads the file is the file's, not the encoder's.
    Bytes cut = test::readFile(clearNoise.url);
    // Half the file still has its header, so the picture opens and the damage appears only when
    // the pixels are read.
    cut.resize(cut.size() / 2);
    test::writeFile(folder / "cut.png", cut);
    try {
        ImageConverter::fit(folder / "cut.png", SizeLimit{500'000}, nothingHeld);
        // Without this line a call that returned normally would let the test pass, because the
        // only other expectation is in the catch block.
        FAIL() << "a damaged picture was fitted";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error, ConversionError::unreadableImage());
    }
}

TEST_F(ImageConverterTest, AFileAlreadySmallEnoughIsCopiedUnderTheNewName) {
    const auto small = image("Small.JPEG", {.suffix = ".jpg"}, "public.jpeg");
    const auto outcome = run(Conversion::fitUnder(SizeLimit{1'000'000}), {small});
    // The copy keeps the source's own spelling of the suffix, "jpeg" and not "jpg", but in lower
    // case.
    ASSERT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "Small under 1MB.jpeg"}));
    // Equal bytes show that the file was copied; encoding a JPEG again would change it.
    EXPECT_EQ(test::readFile(outcome.saved[0]), test::readFile(small.url));
}

TEST_F(ImageConverterTest, FailuresStayWithTheirFileAndLeaveNothingBehind) {
    const auto good = image("good.png", {.suffix = ".png"}, "public.png");
    Bytes truncated = test::makePicture({.suffix = ".jpg", .width = 400, .height = 300});
    truncated.resize(truncated.size() / 2);
    test::writeFile(folder / "broken.jpg", truncated);
    const InputFile broken{folder / "broken.jpg", InputKind::image, "public.jpeg"};
    test::writeFile(folder / "huge.png", test::pngDeclaring(70000, 70000));
    const InputFile huge{folder / "huge.png", InputKind::image, "public.png"};
    test::writeFile(folder / "huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="9e9" height="9e9"/>)");
    const InputFile hugeSVG{folder / "huge.svg", InputKind::svg, "public.svg-image"};
    const auto other = image("other.png", {.suffix = ".png", .grey = true}, "public.png");
    // Taken after the inputs are written and before the run, so that any leftover, such as a
    // partly written output, shows up as a difference.
    const auto before = listFolder(folder.path());

    // The three bad files stand between two good ones, so the run has to carry on past each
    // failure, and the failures have to be listed in the order of the files.
    const auto outcome = run(Conversion::convert(ImageFormat::jpeg), {good, broken, huge, hugeSVG, other});
    EXPECT_EQ(outcome.saved, (std::vector<std::filesystem::path>{folder / "good.jpg", folder / "other.jpg"}));
    ASSERT_EQ(outcome.failures.size(), 3u);
    EXPECT_EQ(outcome.failures[0], (ConversionFailure{"broken.jpg", "Ostrel couldn't read this image."}));
    EXPECT_EQ(outcome.failures[1], (ConversionFailure{"huge.png", "Ostrel couldn't read this image."}));
    EXPECT_EQ(outcome.failures[2], (ConversionFailure{"huge.svg", "Ostrel couldn't draw this SVG."}));
    // The truncated JPEG's header reads fine; its fault shows while it streams, and libvips' reason
    // is kept for the log.
    EXPECT_FALSE(outcome.failures[0].detail.empty());
    auto after = listFolder(folder.path());
    after.erase("good.jpg");
    after.erase("other.jpg");
    EXPECT_EQ(after, before);
    // The total counts failed files as well: two saved and three failed make 5 of 5.
    EXPECT_EQ(progress.back(), (std::pair<double, int>{5, 5}));

    // A picture that cannot get under the limit writes nothing.
    const auto noise = image("noise.jpg", {.suffix = ".jpg", .width = 400, .height = 300, .noise = Noise::colour}, "public.jpeg");
    // A new snapshot is needed, as the folder now also holds "noise.jpg" and the two outputs of
    // the first run.
    const auto beforeFit = listFolder(folder.path());
    const auto tiny = run(Conversion::fitUnder(SizeLimit{1'000}), {noise});
    EXPECT_TRUE(tiny.saved.empty());
    ASSERT_EQ(tiny.failures.size(), 1u);
    EXPECT_EQ(tiny.failures[0].message, "Couldn't get it under 1 KB without making it tiny; nothing was saved.");
    EXPECT_EQ(listFolder(folder.path()), beforeFit);
}

// Files that reach the converter however they were picked: a FIFO named like a picture would keep
// libvips waiting for a writer, and /dev/zero would feed it for ever.
TEST_F(ImageConverterTest, AFileIsReadByItsNameAloneWhateverTheNameHolds) {
    // Size and resolution are checked below because libvips takes a bracketed ending of a file
    // name as load options; options picked up from a name could change either of them or make the
    // load fail.
    const Bytes picture = test::makePicture({.width = 120, .height = 90, .dpi = 144});
    for (const std::string& name : test::namesReadAsOptions()) {
        // Each name gets a folder of its own, so outputs cannot collide, and the odd characters
        // also occur in the folder part of the path.
        const std::filesystem::path own = folder / ("own " + name);
        std::filesystem::create_directory(own);
        const auto input = InputFile::detect(test::writeUnderOddName(own, name, picture));
        ASSERT_TRUE(input) << name;
        const auto outcome = run(Conversion::convert(ImageFormat::png), {*input});
        // The failure message is read only if there is one, as indexing an empty list is
        // undefined.
        ASSERT_EQ(outcome.saved.size(), 1u) << name << (outcome.failures.empty() ? "" : outcome.failures[0].message);
        const auto facts = readPicture(outcome.saved[0]);
        ASSERT_TRUE(facts) << name;
        EXPECT_EQ(facts->width, 120) << name;
        EXPECT_EQ(facts->height, 90) << name;
        EXPECT_NEAR(facts->pixelsPerInch, 144, 0.5) << name;
    }
}

TEST_F(ImageConverterTest, WhatIsNotARegularFileFailsAtOnceWithoutBeingRead) {
    ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "zero.png");
    const InputFile fifo{folder / "fifo.png", InputKind::image, "public.png"};
    const InputFile zero{folder / "zero.png", InputKind::image, "public.png"};
    const auto good = image("good.png", {.suffix = ".png"}, "public.png");
    const auto other = image("other.png", {.suffix = ".png"}, "public.png");

    // Offers do not open the files, so these two get the same list as ordinary small pictures and
    // are refused only when the run reaches them.
    EXPECT_EQ(titles(converter.offers({fifo, zero}, {})), titles(converter.offers({good, other}, {})))
        << "the offers of two small pictures";
    // Converting and fitting are both tried, as each has to turn such files away before reading.
    // The good file comes last, so it is saved only if neither of the others stopped the run.
    for (const Conversion& conversion : {Conversion::convert(ImageFormat::png), Conversion::fitUnder(SizeLimit{500'000})}) {
        const auto outcome = run(conversion, {fifo, zero, good});
        EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"fifo.png", "Ostrel couldn't read this image."},
                                                                    {"zero.png", "Ostrel couldn't read this image."}}));
        EXPECT_EQ(outcome.saved.size(), 1u) << "the run goes on";
    }
    // The thumbnail and the size lookup can be called without the converter, so they must come
    // back empty for these files on their own.
    EXPECT_FALSE(ImagePipeline::thumbnail(fifo.url, 80));
    EXPECT_FALSE(ImagePipeline::orientedPixelSize(zero.url));
}

TEST_F(ImageConverterTest, AMissingOutputFolderIsTheFilesFailure) {
    const auto photo = image("photo.png", {.suffix = ".png"}, "public.png");
    ConversionSettings gone;
    // The folder is named here but never created. The run still returns an outcome, with the
    // problem recorded as the failure of the file and the folder's last name in the message.
    gone.destination = OutputDestination::folder(folder / "Exports");
    const auto outcome = run(Conversion::convert(ImageFormat::jpeg), {photo}, gone);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].message, "The folder “Exports” is gone. Choose another one in Settings.");

}

TEST_F(ImageConverterTest, ACancelledRunFinishesTheFileUnderWayAndStops) {
    std::vector<InputFile> files;
    for (int i = 0; i < 5; ++i) files.push_back(image("p" + std::to_string(i) + ".png", {.suffix = ".png"}, "public.png"));
    std::stop_source stop;
    // The converter is called directly because the callback has to ask for the stop, which the
    // fixture's run leaves no room for.
    const auto outcome = converter.run(
        Conversion::convert(ImageFormat::jpeg), files, {},
        [&](double done, int) {
            // The count is a double but compares exactly with whole numbers. The request is made
            // inside the third file's report, so p0 to p2 are saved and the run has to notice it
            // before starting p3.
            if (done == 3) stop.request_stop();
        },
        stop.get_token());
    EXPECT_EQ(outcome.saved.size(), 3u);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(std::filesystem::exists(folder / "p3.jpg"));
}

} // namespace
} // namespace ostrel
