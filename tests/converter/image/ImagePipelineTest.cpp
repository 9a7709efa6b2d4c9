/*
 * Puts ImagePipeline through files that the tests write themselves, so the expected sizes, colours
 * and metadata follow from recipes and texts set out beside the checks. A recipe becomes encoded
 * bytes, which some tests cut short or edit before writing them into the fixture's folder. The
 * pipeline then loads, measures, flattens or encodes the picture, and the result is checked
 * through its properties, through single pixels, or by decoding the output again with readPicture.
 * Refusals come in two forms: loading, opening, checking and encoding throw a ConversionError,
 * which failureOf turns into a value, while sizing, thumbnails and flattening return nothing.
 */
#include "image/ImagePipeline.h"

#include "OddFileNames.h"
#include "PictureEdits.h"
#include "PictureFacts.h"
#include "PictureRecipe.h"
#include "UnusualPictures.h"
#include "TempFolder.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <vips/vips.h>

#include <functional>

namespace ostrel {
namespace {

using test::Noise;
using test::PictureRecipe;
using test::readPicture;
using test::TempFolder;
using test::writePicture;

// The error `action` throws, or absent when it throws none.
template <typename Action>
std::optional<ConversionError> failureOf(Action action) {
    // Only a ConversionError is turned into a value. An exception of another type passes through,
    // and GoogleTest then reports the test as failed.
    try {
        action();
    } catch (const ConversionError& error) {
        return error;
    }
    return std::nullopt;
}

// The picture's band values at a pixel, read straight from its pixels.
std::vector<double> pixelAt(const Image& image, int x, int y) {
    // vips_getpoint allocates one double per band, and the caller has to release the array with
    // g_free. On failure the empty result makes a later at(0) throw, so a pixel that can't be read
    // fails its test. The error text is cleared because libvips keeps adding to one buffer, and it
    // would otherwise turn up in the message of a later failure.
    double* values = nullptr;
    int count = 0;
    if (vips_getpoint(image.vips(), &values, &count, x, y, nullptr) != 0) {
        vips_error_clear();
        return {};
    }
    std::vector<double> result(values, values + count);
    g_free(values);
    return result;
}

// GoogleTest builds a new fixture object for each test, so each has a TempFolder of its own and
// names such as turned.jpg can be used again.
class ImagePipelineTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(ImagePipelineTest, LoadTurnsAQuarterTurnedPhotoUprightWithinTheWidthBound) {
    // Stored 800 × 600 with its left half white; orientation 6 shows it turned a quarter clockwise,
    // 600 wide, with the white half on top.
    const auto file = writePicture(folder / "turned.jpg", {.suffix = ".jpg", .width = 800, .height = 600, .orientation = 6});

    // The bound applies to the upright width, not the stored one. Bounding the stored 800 to 200
    // would give 200 × 150, which is 150 wide once turned.
    const auto bounded = ImagePipeline::load(file, 200);
    // 200 × 800 ÷ 600 = 266.67, so the longer side is 267.
    EXPECT_EQ(bounded.image.width(), 200);
    EXPECT_EQ(bounded.image.height(), 267);
    // The white half now fills about the first 133 of the 267 rows, so row 20 is white and row 250
    // is black. The limits of 200 and 50 leave room for what JPEG compression does to pure white
    // and black.
    EXPECT_GT(pixelAt(bounded.image, 100, 20).at(0), 200);
    EXPECT_LT(pixelAt(bounded.image, 100, 250).at(0), 50);
    // The properties still describe the file.
    EXPECT_EQ(bounded.properties.integer(ImageProperties::orientation), 6);
    EXPECT_EQ(bounded.properties.integer(ImageProperties::pixelWidth), 800);
    EXPECT_EQ(bounded.typeIdentifier, "public.jpeg");
    EXPECT_FALSE(bounded.hasAlpha());

    // No bound at all and a bound above the upright width of 600 must give the same result: the
    // bound can shrink a picture but not enlarge it.
    for (std::optional<std::int64_t> bound : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{1000}}) {
        const auto full = ImagePipeline::load(file, bound);
        EXPECT_EQ(full.image.width(), 600);
        EXPECT_EQ(full.image.height(), 800);
    }
}

TEST_F(ImagePipelineTest, LoadReportsTypeAndAlphaOfEachFormat) {
    // The recipes name no width, so the check for 80 below depends on the recipe's default.
    struct Case {
        PictureRecipe spec;
        std::string type;
        bool alpha;
    };
    const Case cases[] = {
        {{.suffix = ".png"}, "public.png", false},
        {{.suffix = ".png", .alpha = true}, "public.png", true},
        {{.suffix = ".png", .grey = true, .alpha = true}, "public.png", true},
        {{.suffix = ".tif"}, "public.tiff", false},
        {{.suffix = ".heic"}, "public.heic", false},
        // libvips reads every GIF with an alpha band, transparent pixels or not.
        {{.suffix = ".gif"}, "com.compuserve.gif", true},
        {{.suffix = ".webp", .alpha = true}, "org.webmproject.webp", true},
    };
    // The running number keeps the file names apart; the three PNG cases would otherwise overwrite
    // one another.
    int n = 0;
    for (const auto& c : cases) {
        const auto file = writePicture(folder / ("picture" + std::to_string(n++) + c.spec.suffix), c.spec);
        const auto loaded = ImagePipeline::load(file);
        EXPECT_EQ(loaded.typeIdentifier, c.type) << file;
        // The flag is asked of the loaded result and of its image, so the two can't drift apart.
        EXPECT_EQ(loaded.hasAlpha(), c.alpha) << file;
        EXPECT_EQ(loaded.image.hasAlpha(), c.alpha) << file;
        EXPECT_EQ(loaded.image.width(), 80) << file;
    }
}

TEST_F(ImagePipelineTest, LoadRefusesDamagedMissingAndOversizedFiles) {
    // Half the bytes still hold a readable JPEG header, so this file has to be caught while its
    // pixels are decoded. The other files fail earlier or for another reason: no picture format,
    // no bytes, too many declared pixels, no file.
    Bytes truncated = test::makePicture({.suffix = ".jpg", .width = 400, .height = 300});
    truncated.resize(truncated.size() / 2);
    test::writeFile(folder / "truncated.jpg", truncated);
    test::writeFile(folder / "notes.png", "this is no picture");
    test::writeFile(folder / "empty.png", Bytes{});
    // A header that asks for 60000 × 60000 pixels, far beyond what one picture may hold.
    test::writeFile(folder / "huge.png", test::pngDeclaring(60000, 60000));

    for (const char* name : {"truncated.jpg", "notes.png", "empty.png", "huge.png", "missing.png"}) {
        // A load that succeeds leaves the optional empty, which is unequal to any error, so this
        // check also fails when nothing is thrown.
        EXPECT_EQ(failureOf([&] { ImagePipeline::load(folder / name); }), ConversionError::unreadableImage()) << name;
    }
    // Bounded to a small width the huge header passes the size check, and its missing data fails it.
    EXPECT_EQ(failureOf([&] { ImagePipeline::load(folder / "huge.png", 300); }), ConversionError::unreadableImage());
    // Bounded to a small width, a large picture is decoded while shrinking.
    test::writeFile(folder / "wide.png", test::makePicture({.suffix = ".png", .width = 3000, .height = 20}));
    // From 3000 to 300 is a factor of 10, and only the width is checked.
    EXPECT_EQ(ImagePipeline::load(folder / "wide.png", 300).image.width(), 300);
}

TEST_F(ImagePipelineTest, APictureOverThePixelLimitIsRefusedBeforeItIsDecoded) {
    // A whole, valid picture one row past 2^28 pixels: a few hundred kilobytes of file, a quarter of
    // a gibibyte of pixels.
    test::writeFile(folder / "black.png", test::blackPNG(16385, 16384));
    // Each lambda has its own type, so both are wrapped in std::function to share one list.
    // Loading and opening must both apply the limit.
    for (const auto& refusal : {std::function<void()>([&] { ImagePipeline::load(folder / "black.png"); }),
                                std::function<void()>([&] { ImagePipeline::open(folder / "black.png"); })}) {
        const auto error = failureOf(refusal);
        // The expected error is built without the size text that the next check finds in the
        // caught one, so equality leaves the detail out of account. The assertion also has to come
        // first, since error-> on an empty optional is undefined.
        ASSERT_EQ(error, ConversionError::unreadableImage());
        EXPECT_NE(error->detail().find("16385 × 16384"), std::string::npos) << error->detail();
    }
    // The panel's picture of it is refused the same way: a GIF of that size would be decoded whole
    // before it is shrunk.
    EXPECT_EQ(ImagePipeline::thumbnail(folder / "black.png", 96), std::nullopt);
    // libvips counts the pixel memory it hands out; decoding would have taken 268 MB.
    EXPECT_LT(vips_tracked_get_mem_highwater(), std::size_t{64} << 20);
    // Asked for a small width, the same picture is within the limit and is shrunk while it is read.
    EXPECT_EQ(ImagePipeline::load(folder / "black.png", 100).image.width(), 100);
}

TEST_F(ImagePipelineTest, AWholeDecodeKeepsSixteenBitsAndAShrunkOneHasEight) {
    struct Case {
        const char* name;
        bool grey;
    };
    // The two cases cover colour in PNG and grey in TIFF. The part of the name from its dot on,
    // such as ".png" out of "rgb.png", also selects the format to write.
    for (const Case& c : {Case{"rgb.png", false}, Case{"grey.tif", true}}) {
        const std::string name = c.name;
        test::writeFile(folder / name, test::sixteenBitPicture(name.substr(name.find('.')), 40, 30, 0x1234, c.grey));
        const auto whole = ImagePipeline::load(folder / name);
        EXPECT_EQ(vips_image_get_format(whole.image.vips()), VIPS_FORMAT_USHORT) << name;
        // 0x1234 is 4660. Its low byte isn't zero, so a decode that passed through eight bits
        // couldn't give back exactly this value.
        EXPECT_EQ(pixelAt(whole.image, 5, 5).at(0), 0x1234) << name;
        const auto opened = ImagePipeline::open(folder / name);
        EXPECT_EQ(vips_image_get_format(opened.image.vips()), VIPS_FORMAT_USHORT) << name;
        // A width bound below the picture's 40 pixels takes the shrinking path, which gives
        // eight-bit samples.
        const auto shrunk = ImagePipeline::load(folder / name, 20);
        EXPECT_EQ(vips_image_get_format(shrunk.image.vips()), VIPS_FORMAT_UCHAR) << name;
        // Sixteen bits map to eight by 65535 ÷ 255 = 257, so 4660 becomes 18.13. The tolerance of
        // 1 accepts 18 or 19, whichever way the conversion rounds.
        EXPECT_NEAR(pixelAt(shrunk.image, 5, 5).at(0), 0x1234 / 257.0, 1.0) << name;
    }
}

TEST_F(ImagePipelineTest, OnlyAResolutionTheFileRecordsIsKept) {
    // Made once and const: it serves as it is for the recorded case and as the source of the three
    // edited TIFFs, which therefore differ from it in their resolution alone.
    const Bytes tiff = test::makePicture({.suffix = ".tif", .dpi = 150});
    struct Case {
        const char* name;
        Bytes file;
        // Absent means that the loaded properties must hold no resolution at all, not a default
        // one.
        std::optional<double> pixelsPerInch;
    };
    const Case cases[] = {
        {"recorded.jpg", test::makePicture({.suffix = ".jpg", .dpi = 300}), 300},
        {"recorded.png", test::makePicture({.suffix = ".png", .dpi = 144}), 144},
        {"recorded.tif", tiff, 150},
        {"bare.png", test::withoutPNGResolution(test::makePicture({.suffix = ".png", .dpi = 144})), std::nullopt},
        {"bare.webp", test::withoutWebPMetadata(test::makePicture({.suffix = ".webp"})), std::nullopt},
        {"bare.gif", test::makePicture({.suffix = ".gif"}), std::nullopt},
        // Fractions with a zero denominator read as 0; an infinite float as the largest float.
        {"zero.tif", test::withTIFFResolution(tiff, test::TIFFResolution::zeroDenominator), std::nullopt},
        {"nan.tif", test::withTIFFResolution(tiff, test::TIFFResolution::noNumber), std::nullopt},
        {"infinite.tif", test::withTIFFResolution(tiff, test::TIFFResolution::infiniteFloat), std::nullopt},
    };
    for (const Case& c : cases) {
        test::writeFile(folder / c.name, c.file);
        const auto loaded = ImagePipeline::load(folder / c.name);
        // Resolutions are held in pixels per millimetre, as libvips does, so 300 pixels per inch
        // is 300 ÷ 25.4 = 11.81.
        const auto xres = loaded.properties.real(ImageProperties::xResolution);
        const auto yres = loaded.properties.real(ImageProperties::yResolution);
        // These have to stop the test on a mismatch, because the branch below dereferences both
        // optionals.
        ASSERT_EQ(xres.has_value(), c.pixelsPerInch.has_value()) << c.name;
        ASSERT_EQ(yres.has_value(), c.pixelsPerInch.has_value()) << c.name;
        if (c.pixelsPerInch) {
            // File formats round what they store. PNG keeps whole pixels per metre, so 144 per
            // inch is 5669.3, stored as 5669, and comes back as 143.99; hence the tolerance of
            // half a pixel.
            EXPECT_NEAR(*xres * 25.4, *c.pixelsPerInch, 0.5) << c.name;
            EXPECT_NEAR(*yres * 25.4, *c.pixelsPerInch, 0.5) << c.name;
        } else {
            // A unit without a number would mean nothing, so it has to go along with the
            // resolution.
            EXPECT_FALSE(loaded.properties.contains(ImageProperties::resolutionUnit)) << c.name;
        }
    }
}

TEST_F(ImagePipelineTest, AFailedDecodeKeepsLibvipsReasonForTheLog) {
    Bytes truncated = test::makePicture({.suffix = ".jpg", .width = 400, .height = 300});
    truncated.resize(truncated.size() / 2);
    test::writeFile(folder / "truncated.jpg", truncated);
    test::writeFile(folder / "notes.png", "this is no picture");
    // One file fails in its pixel data and the other isn't recognised as a picture at all; both
    // must bring a reason along.
    for (const char* name : {"truncated.jpg", "notes.png"}) {
        const auto error = failureOf([&] { ImagePipeline::load(folder / name); });
        ASSERT_EQ(error, ConversionError::unreadableImage()) << name;
        // The text for the user stays the same whatever went wrong. What libvips said goes into
        // detail(), apart from that text.
        EXPECT_EQ(error->errorDescription(), "Ostrel couldn't read this image.");
        EXPECT_FALSE(error->detail().empty()) << name;
    }
    // Opened for streaming, the truncated file reads its header fine; decoding it alone finds the fault.
    EXPECT_NO_THROW(ImagePipeline::open(folder / "truncated.jpg"));
    // Because open succeeds on such a file, code that streams it learns of the damage only from a
    // full decode like this one.
    const auto error = failureOf([&] { ImagePipeline::checkDecodes(folder / "truncated.jpg"); });
    ASSERT_EQ(error, ConversionError::unreadableImage());
    EXPECT_FALSE(error->detail().empty());
    // The same recipe left whole passes, which shows that the failure above comes from the cut and
    // not from the picture.
    test::writeFile(folder / "whole.jpg", test::makePicture({.suffix = ".jpg", .width = 400, .height = 300}));
    EXPECT_NO_THROW(ImagePipeline::checkDecodes(folder / "whole.jpg"));
}

TEST_F(ImagePipelineTest, OrientedPixelSizeReadsTheHeaderOnly) {
    // Orientation 8 is the quarter turn the other way from 6. Either one swaps the sides, so the
    // stored 800 × 600 measures 600 × 800.
    const auto turned = writePicture(folder / "turned.jpg", {.suffix = ".jpg", .width = 800, .height = 600, .orientation = 8});
    const auto upright = writePicture(folder / "upright.png", {.suffix = ".png", .width = 40, .height = 30});
    test::writeFile(folder / "huge.png", test::pngDeclaring(60000, 50000));
    test::writeFile(folder / "notes.txt", "no picture");

    // The parentheses are needed: a macro would take the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(ImagePipeline::orientedPixelSize(turned), (PictureSize{600, 800}));
    EXPECT_EQ(ImagePipeline::orientedPixelSize(upright), (PictureSize{40, 30}));
    // Sizing decodes nothing, so a huge header is merely measured.
    EXPECT_EQ(ImagePipeline::orientedPixelSize(folder / "huge.png"), (PictureSize{60000, 50000}));
    // Files that can't be measured give an empty result instead of an exception, whether they hold
    // no picture or don't exist.
    EXPECT_EQ(ImagePipeline::orientedPixelSize(folder / "notes.txt"), std::nullopt);
    EXPECT_EQ(ImagePipeline::orientedPixelSize(folder / "missing.jpg"), std::nullopt);
}

TEST_F(ImagePipelineTest, ThumbnailIsUprightAndNeverEnlarged) {
    const auto turned = writePicture(folder / "turned.jpg", {.suffix = ".jpg", .width = 800, .height = 600, .orientation = 6});
    const auto small = writePicture(folder / "small.png", {.suffix = ".png", .width = 40, .height = 30});
    test::writeFile(folder / "notes.txt", "no picture");

    // The limit of 96 applies to the longer side, unlike load's bound, which applies to the width.
    // Upright, the photo is 600 × 800, and 96 ÷ 800 = 0.12 gives 72 × 96.
    const auto preview = ImagePipeline::thumbnail(turned, 96);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width(), 72);
    EXPECT_EQ(preview->height(), 96);
    // Both sides of the 40 × 30 picture are below 96, so it keeps its size.
    const auto same = ImagePipeline::thumbnail(small, 96);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->width(), 40);
    EXPECT_EQ(ImagePipeline::thumbnail(folder / "notes.txt", 96), std::nullopt);
    // A header that declares 60000 × 60000 pixels over a few bytes of data is streamed, not held.
    test::writeFile(folder / "huge.png", test::pngDeclaring(60000, 60000));
    // The result is empty because the data ends long before the declared rows are filled.
    EXPECT_EQ(ImagePipeline::thumbnail(folder / "huge.png", 96), std::nullopt);
}

TEST_F(ImagePipelineTest, AFileIsReadByItsNameAloneWhateverTheNameHolds) {
    // libvips reads square brackets at the end of a file name as loader options. A name handed to
    // it unguarded could therefore change how the file is decoded, or point at a different file.
    // Size and resolution are compared with the recipe to notice either.
    const Bytes picture = test::makePicture({.width = 120, .height = 90, .dpi = 144});
    for (const std::string& name : test::namesReadAsOptions()) {
        // Each name gets a folder to itself, so a file written in an earlier round can't be picked
        // up by mistake and hide a failure.
        const std::filesystem::path own = folder / ("own " + name);
        std::filesystem::create_directory(own);
        const auto file = test::writeUnderOddName(own, name, picture);
        const auto loaded = ImagePipeline::load(file);
        EXPECT_EQ(loaded.image.width(), 120) << name;
        EXPECT_EQ(loaded.image.height(), 90) << name;
        // A missing resolution counts as 0 here and so fails the comparison with 144, without an
        // empty optional being dereferenced.
        EXPECT_NEAR(loaded.properties.real(ImageProperties::xResolution).value_or(0) * 25.4, 144, 0.5) << name;
        EXPECT_EQ(ImagePipeline::orientedPixelSize(file), (PictureSize{120, 90})) << name;
        // Half the size, 60 × 45, shows that the thumbnail path opens the same file too; it is a
        // separate entry from load and from sizing.
        const auto preview = ImagePipeline::thumbnail(file, 60);
        ASSERT_TRUE(preview) << name;
        EXPECT_EQ(preview->width(), 60) << name;
        EXPECT_EQ(preview->height(), 45) << name;
    }
}

TEST_F(ImagePipelineTest, LoadSVGDrawsAtScaleAndKeepsTransparency) {
    // A red square in the left half of a 100.2 × 50 drawing; the rest is left unpainted.
    test::writeFile(folder / "mark.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100.2" height="50">)"
                    R"(<rect x="0" y="0" width="50" height="50" fill="#ff0000"/></svg>)");
    const Image drawn = ImagePipeline::loadSVG(folder / "mark.svg", 2);
    // 100.2 × 2 = 200.4 is rounded up to 201, so the last, partly covered column isn't cut off. 50
    // × 2 = 100 needs no rounding.
    EXPECT_EQ(drawn.width(), 201);
    EXPECT_EQ(drawn.height(), 100);
    EXPECT_TRUE(drawn.hasAlpha());
    // At scale 2 the square covers columns 0 to 99, so column 20 is opaque red. Column 180 lies in
    // the unpainted part, and its alpha must be 0, not a background colour.
    EXPECT_EQ(pixelAt(drawn, 20, 50), (std::vector<double>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(drawn, 180, 50).at(3), 0);

    // Without width and height the view box gives the size.
    test::writeFile(folder / "boxed.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 20"><rect width="30" height="20"/></svg>)");
    // The view box measures 30 × 20, which at scale 4 makes 120 × 80.
    const Image boxed = ImagePipeline::loadSVG(folder / "boxed.svg", 4);
    EXPECT_EQ(boxed.width(), 120);
    EXPECT_EQ(boxed.height(), 80);
}

TEST_F(ImagePipelineTest, LoadSVGRefusesDrawingsItCannotOrMustNotDraw) {
    // The first four are well-formed but have no usable size: a width of 0, sides far too large, a
    // width beyond what a double can hold (about 1.8e308), and neither a size nor a view box. The
    // last three aren't complete SVG documents.
    const std::pair<const char*, const char*> files[] = {
        {"flat.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="50"/>)"},
        {"huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000000000" height="1000000000"/>)"},
        {"endless.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e999" height="10"/>)"},
        {"sizeless.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)"},
        {"broken.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect)"},
        {"notes.svg", "just some words"},
        {"empty.svg", ""},
    };
    for (const auto& [name, content] : files) {
        test::writeFile(folder / name, std::string_view(content));
        // Each cause ends in the same error, so a caller has one case to handle; a missing file,
        // checked below, is no exception.
        EXPECT_EQ(failureOf([&] { ImagePipeline::loadSVG(folder / name, 2); }), ConversionError::unreadableSVG()) << name;
    }
    EXPECT_EQ(failureOf([&] { ImagePipeline::loadSVG(folder / "missing.svg", 1); }), ConversionError::unreadableSVG());
    // librsvg's reason goes with the error, for the log.
    const auto broken = failureOf([&] { ImagePipeline::loadSVG(folder / "broken.svg", 1); });
    // The detail can be asked for only once it is certain that an error was thrown.
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->detail().empty());
}

TEST_F(ImagePipelineTest, LoadSVGCountsTheSurfacesFiltersTakeBeforeDrawing) {
    // A blur over the whole drawing took some eight surfaces of its size: 1.8 GiB for a drawing that
    // alone fits a picture. Now it is refused before anything is drawn; a small one is drawn blurred.
    const auto blurred = [](int side) {
        // The last piece of text uses the delimiter svg because it contains a closing parenthesis
        // followed by a quote, after #soft, which would end a plain raw string too early.
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + std::to_string(side) + R"(" height=")" +
               std::to_string(side) + R"("><filter id="soft"><feGaussianBlur stdDeviation="4"/></filter>)" +
               R"svg(<rect x="10%" y="10%" width="80%" height="80%" fill="#0000ff" filter="url(#soft)"/></svg>)svg";
    };
    test::writeFile(folder / "large.svg", blurred(3000));  // 6000 × 6000 pixels at 2×
    // 6000 × 6000 is 36 million pixels, well below 2^28, so the size of the drawing alone can't be
    // the reason for this refusal. It has to come from counting the filter's surfaces.
    EXPECT_EQ(failureOf([&] { ImagePipeline::loadSVG(folder / "large.svg", 2); }), ConversionError::unreadableSVG());

    test::writeFile(folder / "small.svg", blurred(100));
    const Image drawn = ImagePipeline::loadSVG(folder / "small.svg", 2);
    EXPECT_EQ(drawn.width(), 200);
    // The rectangle starts at 10% of 200, which is column 20, so this pixel lies right on its
    // edge. The blur leaves it partly transparent; without the filter, its alpha would be 0 or
    // 255.
    const std::vector<double> edge = pixelAt(drawn, 20, 100);  // where the blur fades the square out
    EXPECT_GT(edge.at(3), 0);
    EXPECT_LT(edge.at(3), 255);
    // The centre is 80 pixels from the nearest edge. The blur's deviation of 4 is 8 pixels at
    // scale 2, so the centre lies ten deviations inside and keeps its full colour.
    EXPECT_EQ(pixelAt(drawn, 100, 100), (std::vector<double>{0, 0, 255, 255}));
}

TEST_F(ImagePipelineTest, OutputPropertiesResetOrientationAndSizeAndKeepTheRest) {
    // Stands for a photo stored as 800 × 600 that is shown turned a quarter. The calls below pass
    // 300 × 400, the size of the upright and shrunk output.
    ImageProperties from;
    from.set(ImageProperties::pixelWidth, 800);
    from.set(ImageProperties::pixelHeight, 600);
    from.set(ImageProperties::bands, 3);
    from.set(ImageProperties::depth, 0);
    from.set(ImageProperties::colorModel, 22);
    from.set(ImageProperties::hasAlpha, false);
    from.set(ImageProperties::orientation, 6);
    // Only the horizontal resolution is set. With equal values on both axes, an exchange of the
    // two couldn't be seen.
    from.set(ImageProperties::xResolution, 11.8);
    from.set(ImageProperties::exifData, Bytes{1, 2, 3});
    from.set(ImageProperties::exifOrientation, std::string("6 (Right-top, Short, 1 components, 2 bytes)"));
    from.set("exif-ifd0-Artist", std::string("Ann"));
    from.set("xmp-data", Bytes{4, 5});

    const auto jpeg = ImagePipeline::outputProperties(from, 300, 400, ImageFormat::jpeg, 0.85);
    // These entries describe the source's pixels, and kept as they are they would contradict the
    // new picture.
    for (auto removed : {ImageProperties::pixelWidth, ImageProperties::pixelHeight, ImageProperties::bands,
                         ImageProperties::depth, ImageProperties::colorModel, ImageProperties::hasAlpha}) {
        EXPECT_FALSE(jpeg.contains(removed)) << removed;
    }
    // The pixels have already been turned, so a 6 left in place would make a viewer turn them once
    // more. The orientation is recorded twice, as a number and as Exif text, and both must be
    // reset.
    EXPECT_EQ(jpeg.integer(ImageProperties::orientation), 1);
    EXPECT_EQ(jpeg.text(ImageProperties::exifOrientation), "1");
    // The source has Exif data but no pixel dimensions in it; they are added from the output size,
    // as text like other Exif entries.
    EXPECT_EQ(jpeg.text(ImageProperties::exifPixelXDimension), "300");
    EXPECT_EQ(jpeg.text(ImageProperties::exifPixelYDimension), "400");
    EXPECT_EQ(jpeg.real(ImageProperties::lossyCompressionQuality), 0.85);
    // Turned a quarter: what was across is down.
    EXPECT_EQ(jpeg.real(ImageProperties::yResolution), 11.8);
    EXPECT_FALSE(jpeg.contains(ImageProperties::xResolution));
    EXPECT_EQ(jpeg.text("exif-ifd0-Artist"), "Ann");
    EXPECT_TRUE(jpeg.contains("xmp-data"));

    const auto png = ImagePipeline::outputProperties(from, 300, 400, ImageFormat::png, 0.85);
    // PNG and TIFF output gets no quality entry, although the same argument is passed for them.
    // JPEG and HEIC get it with the value unchanged.
    EXPECT_FALSE(png.contains(ImageProperties::lossyCompressionQuality));
    const auto tiff = ImagePipeline::outputProperties(from, 300, 400, ImageFormat::tiff, 0.85);
    EXPECT_FALSE(tiff.contains(ImageProperties::lossyCompressionQuality));
    const auto heic = ImagePipeline::outputProperties(from, 300, 400, ImageFormat::heic, 0.7);
    EXPECT_EQ(heic.real(ImageProperties::lossyCompressionQuality), 0.7);

    // Without Exif nothing Exif is added, but JPEG still gets its quality and orientation.
    const auto bare = ImagePipeline::outputProperties(ImageProperties{}, 10, 10, ImageFormat::jpeg, 0.6);
    EXPECT_EQ(bare.real(ImageProperties::lossyCompressionQuality), 0.6);
    EXPECT_EQ(bare.integer(ImageProperties::orientation), 1);
    EXPECT_FALSE(bare.contains(ImageProperties::exifPixelXDimension));
    EXPECT_FALSE(bare.contains(ImageProperties::exifOrientation));

    // An entry of an unexpected type is left as it is.
    ImageProperties odd;
    // The entry is normally text. Set as an integer, it must come back as the integer 6, neither
    // rewritten to "1" nor removed.
    odd.set(ImageProperties::exifOrientation, 6);
    EXPECT_EQ(ImagePipeline::outputProperties(odd, 1, 1, ImageFormat::png, 1).integer(ImageProperties::exifOrientation), 6);
}

TEST_F(ImagePipelineTest, FlattenedOnWhiteFillsClearPixelsAndChoosesTheColourSpace) {
    // With alpha, the recipe gives a white left half, a black right half, an opaque top and a
    // clear bottom, so one picture holds each combination that the pixel checks below need.
    const auto clear = ImagePipeline::load(writePicture(folder / "clear.png", {.suffix = ".png", .alpha = true}));
    const auto flat = ImagePipeline::flattenedOnWhite(clear.image);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->bands(), 3);
    EXPECT_FALSE(flat->hasAlpha());
    // The bottom half was clear: white now, on both the white and the black side.
    EXPECT_EQ(pixelAt(*flat, 70, 50), (std::vector<double>{255, 255, 255}));
    EXPECT_EQ(pixelAt(*flat, 10, 50), (std::vector<double>{255, 255, 255}));
    // An opaque black pixel must stay black; otherwise a plain white picture would pass the two
    // checks before.
    EXPECT_EQ(pixelAt(*flat, 70, 10), (std::vector<double>{0, 0, 0}));

    const auto grey = ImagePipeline::load(writePicture(folder / "grey.png", {.suffix = ".png", .grey = true}));
    const auto greyFlat = ImagePipeline::flattenedOnWhite(grey.image);
    ASSERT_TRUE(greyFlat);
    // One grey band becomes three, tagged as sRGB, so the result has the same layout as a
    // flattened colour picture.
    EXPECT_EQ(greyFlat->bands(), 3);
    EXPECT_EQ(vips_image_guess_interpretation(greyFlat->vips()), VIPS_INTERPRETATION_sRGB);

    const auto p3 = ImagePipeline::load(writePicture(folder / "p3.png", {.suffix = ".png", .profile = "p3"}));
    const auto p3Flat = ImagePipeline::flattenedOnWhite(p3.image);
    ASSERT_TRUE(p3Flat);
    // A nonzero type means that the field exists. The numbers of a wide-gamut picture are only
    // right together with its profile, so flattening has to keep it.
    EXPECT_TRUE(vips_image_get_typeof(p3Flat->vips(), VIPS_META_ICC_NAME));

    // A default-made Image holds no picture, and flattening answers with nothing instead of
    // failing.
    EXPECT_EQ(ImagePipeline::flattenedOnWhite(Image{}), std::nullopt);
}

TEST_F(ImagePipelineTest, EncodeWritesUprightPixelsWithTheKeptMetadata) {
    const auto file = writePicture(folder / "photo.jpg",
                                   {.suffix = ".jpg", .width = 80, .height = 60, .orientation = 6, .artist = "Ann Example"});
    // Loading turns the stored 80 × 60 upright, so each output below has to be 60 × 80.
    const auto loaded = ImagePipeline::load(file);
    struct Case {
        ImageFormat format;
        // The loader that libvips picks for the encoded bytes shows their real format. The names
        // end in _buffer because readPicture decodes from memory.
        const char* loader;
        bool keepsExif;
    };
    // libvips' TIFF writer carries no Exif block.
    const Case cases[] = {
        {ImageFormat::jpeg, "jpegload_buffer", true},
        {ImageFormat::png, "pngload_buffer", true},
        {ImageFormat::heic, "heifload_buffer", true},
        {ImageFormat::tiff, "tiffload_buffer", false},
    };
    for (const auto& c : cases) {
        // Whether HEIC can be written depends on the encoders that libvips has on this machine, so
        // the case is passed over where there is none.
        if (c.format == ImageFormat::heic && !ImagePipeline::canEncodeHEIC()) continue;
        // The order matters: output properties come from the loaded image's upright size, and
        // encode then takes them along with the pixels.
        const auto properties = ImagePipeline::outputProperties(loaded.properties, loaded.image.width(),
                                                                loaded.image.height(), c.format, 0.85);
        const auto facts = readPicture(ImagePipeline::encode(loaded.image, properties, c.format));
        ASSERT_TRUE(facts) << title(c.format);
        EXPECT_EQ(facts->loader, c.loader);
        EXPECT_EQ(facts->width, 60) << title(c.format);
        EXPECT_EQ(facts->height, 80) << title(c.format);
        // A format may leave the orientation out, which means the same as 1, upright. Any other
        // value would turn the already turned pixels again.
        EXPECT_EQ(facts->orientation.value_or(1), 1) << title(c.format);
        // The white half is on top.
        EXPECT_GT(facts->pixel(30, 10).at(0), 200) << title(c.format);
        EXPECT_LT(facts->pixel(30, 70).at(0), 50) << title(c.format);
        if (c.keepsExif) {
            EXPECT_EQ(facts->artist, "Ann Example") << title(c.format);
            EXPECT_EQ(facts->exifPixelXDimension, 60) << title(c.format);
            EXPECT_EQ(facts->exifPixelYDimension, 80) << title(c.format);
        }
    }
}

TEST_F(ImagePipelineTest, EncodeWritesJPEGWithOptimisedHuffmanTables) {
    const auto loaded =
        ImagePipeline::load(writePicture(folder / "noise.png", {.suffix = ".png", .width = 300, .height = 200, .noise = Noise::colour}));
    // The empty source properties mean that nothing is carried over, which keeps metadata from
    // blurring the comparison of sizes.
    const auto properties = ImagePipeline::outputProperties({}, 300, 200, ImageFormat::jpeg, 0.85);
    const Bytes ours = ImagePipeline::encode(loaded.image, properties, ImageFormat::jpeg);
    // The same pixels, metadata and quality with libjpeg's standard tables.
    VipsImage* copy = nullptr;
    // The copy is given 72 pixels per inch, 72 ÷ 25.4 = 2.83 per millimetre, so that the
    // resolution in both files matches and only the coding differs. Setting it on a copy leaves
    // the loaded image alone.
    ASSERT_EQ(vips_copy(loaded.image.vips(), &copy, "xres", 72 / 25.4, "yres", 72 / 25.4, nullptr), 0);
    void* buffer = nullptr;
    std::size_t length = 0;
    // Q 85 is the counterpart of the 0.85 above. Coding isn't optimised unless asked for, so this
    // call gives the standard tables.
    ASSERT_EQ(vips_jpegsave_buffer(copy, &buffer, &length, "Q", 85, nullptr), 0);
    g_object_unref(copy);
    // Only the length is compared, so the bytes can go at once; the buffer belongs to the caller.
    g_free(buffer);
    // The output must be more than 3% smaller: against 100,000 bytes it may have at most 96,999.
    // The multiplication comes first because 97 / 100 is 0 in whole numbers.
    EXPECT_LT(ours.size(), length * 97 / 100) << "optimised tables save a few per cent";
    const auto facts = readPicture(ours);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 300);
}

TEST_F(ImagePipelineTest, EncodeFailsWithTheFormatTitle) {
    // An Image without a picture makes encoding fail for certain. The error carries the format's
    // title, "PNG", not its file suffix.
    EXPECT_EQ(failureOf([] { ImagePipeline::encode(Image{}, {}, ImageFormat::png); }),
              ConversionError::encodingFailed("PNG"));
}

} // namespace
} // namespace ostrel
