/*
 * Runs ImagesToGIFConverter on pictures made in a temporary folder and checks the outcome, the
 * progress calls, the folder's contents and the GIF as giflib decodes it. The fixture's run passes
 * a recorder for progress and can swap in faulty file system calls; written decodes a saved file
 * for the pixel checks. The pictures are mostly white on the left and black on the right, so a few
 * samples reveal scale, position and rotation. The expected behaviour is that unreadable files are
 * left out, while a later decoding failure, a stop or a write error gives up the whole GIF.
 */
#include "combine/ImagesToGIFConverter.h"

#include "ConversionFixture.h"
#include "GIFReading.h"
#include "OddFileNames.h"
#include "image/ImagePipeline.h"
#include "VipsRef.h"
#include "output/FaultyCalls.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <stop_token>

namespace ostrel {
namespace {

using test::listFolder;
using test::Noise;
using test::readFile;
using test::writeFile;
using test::ReadGIF;
using test::readGIF;

const std::string unreadable = "Ostrel couldn't read this image.";

// The thresholds leave slack for JPEG loss, resampling and palette reduction. A pixel between them
// counts as neither white nor black, so the tests sample well away from edges.
bool white(std::array<std::uint8_t, 3> c) { return c[0] > 225 && c[1] > 225 && c[2] > 225; }
bool black(std::array<std::uint8_t, 3> c) { return c[0] < 30 && c[1] < 30 && c[2] < 30; }

class ImagesToGIFConverterTest : public test::ConversionFixture {
protected:
    // Progress goes to recorder(), which fills progressCalls for the tests to compare. Tests that
    // must act during the run, such as requesting a stop, call the converter directly with a
    // callback of their own.
    ConversionOutcome run(const std::vector<InputFile>& files, ConversionSettings settings = {},
                          std::stop_token stop = {}, const FileSystemCalls& calls = FileSystemCalls::system()) {
        return ImagesToGIFConverter(calls).run(Conversion::animatedGIF(), files, settings, recorder(), stop);
    }

    // The message names the folder by its last component and not by its full path.
    ConversionError diskFull() const {
        return ConversionError::cannotWrite(folder.path().filename(), "the disk is full");
    }

    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns one. When decoding fails the caller gets an empty ReadGIF, so callers assert the
    // number of frames before they index into them.
    ReadGIF written(const std::filesystem::path& path) {
        std::string error;
        auto read = readGIF(readFile(path), &error);
        EXPECT_TRUE(read) << error;
        return read.value_or(ReadGIF{});
    }
};

TEST_F(ImagesToGIFConverterTest, OffersAndConversion) {
    const ImagesToGIFConverter converter;
    const InputFile one{"/p/a.png", InputKind::image, "public.png"};
    EXPECT_EQ(converter.accepts(), InputKindSet{InputKind::image});
    // One picture makes no animation, so nothing is offered. From two up the offer is the same
    // whatever the count, as the calls with two and four show.
    EXPECT_TRUE(converter.offers({one}, {}).empty());
    const std::vector<ConversionOffer> offer{
        ConversionOffer(Conversion::animatedGIF(), OfferGroup::combine, "Animated GIF",
                        "Each picture shows for half a second, then it starts over.")};
    EXPECT_EQ(converter.offers({one, one}, {}), offer);
    EXPECT_EQ(converter.offers({one, one, one, one}, {}), offer);
    EXPECT_TRUE(converter.handles(Conversion::animatedGIF()));
    EXPECT_FALSE(converter.handles(Conversion::combinePDF()));
    EXPECT_FALSE(converter.handles(Conversion::videoToGIF()));
}

TEST_F(ImagesToGIFConverterTest, AnEmptySelectionDoesNothing) {
    // Equal to a default outcome: nothing saved, nothing failed and not cancelled. Not even the
    // opening step of 0 is reported.
    EXPECT_EQ(run({}), ConversionOutcome{});
    EXPECT_TRUE(progressCalls.empty());
}

TEST_F(ImagesToGIFConverterTest, FramesShareTheLargestPictureCentredOnWhiteAndLoopForever) {
    // The landscape and the portrait have the same area; the landscape comes first and sets the canvas.
    const InputFile landscape = picture("shots.png", {.width = 400, .height = 300});
    const InputFile square = picture("square.jpg", {.width = 100, .height = 100});
    const InputFile portrait = picture("portrait.png", {.width = 300, .height = 400});
    const auto outcome = run({landscape, square, portrait});
    // The GIF takes its name from the first selected file, not from the largest.
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "shots.gif"});
    EXPECT_TRUE(outcome.failures.empty());
    // One step of 0 before the first frame, then one after each frame, against the three selected
    // files.
    EXPECT_EQ(progressCalls, steps({0, 1, 2, 3}, 3));

    const ReadGIF gif = written(outcome.saved[0]);
    EXPECT_EQ(gif.width, 400);
    EXPECT_EQ(gif.height, 300);
    ASSERT_TRUE(gif.loopCount);
    EXPECT_EQ(*gif.loopCount, 0);
    ASSERT_EQ(gif.frames.size(), 3u);
    // Each frame covers the full canvas. The margins are part of its pixels, so nothing of the
    // previous frame can show through.
    for (const auto& frame : gif.frames) {
        EXPECT_EQ(frame.delay, 50);
        ASSERT_EQ(frame.width, 400);
        ASSERT_EQ(frame.height, 300);
    }
    // Landscape: fills the canvas.
    EXPECT_TRUE(white(gif.frames[0].at(10, 150)));
    // The picture's halves meet at x = 200, so the far right has to be black.
    EXPECT_TRUE(black(gif.frames[0].at(390, 150)));
    // Square: enlarged to 300 × 300 from x = 50; white margins either side.
    EXPECT_TRUE(white(gif.frames[1].at(20, 150)));
    // The enlarged square spans x = 50 to 350 with its halves meeting at 200. The black at 340
    // proves the enlargement: left at 100 pixels and centred, the square would end at 250 and this
    // sample would be white.
    EXPECT_TRUE(white(gif.frames[1].at(60, 150)));
    EXPECT_TRUE(black(gif.frames[1].at(340, 150)));
    EXPECT_TRUE(white(gif.frames[1].at(380, 150)));
    // Portrait: 225 × 300 from x = 87.5.
    EXPECT_TRUE(white(gif.frames[2].at(40, 150)));
    // The portrait spans 87.5 to 312.5, so 100 lies in its white half, 300 in its black half and
    // 360 in the margin. Only the black sample can tell the picture from the white around it.
    EXPECT_TRUE(white(gif.frames[2].at(100, 150)));
    EXPECT_TRUE(black(gif.frames[2].at(300, 150)));
    EXPECT_TRUE(white(gif.frames[2].at(360, 150)));
}

TEST_F(ImagesToGIFConverterTest, LargePicturesAreBroughtDownTo1200OnTheLongSide) {
    const InputFile big = picture("big.jpg", {.width = 2400, .height = 1800});
    const InputFile small = picture("small.png", {.width = 60, .height = 40});
    // The small picture comes first, so the canvas has to follow the largest picture and not the
    // first.
    const auto outcome = run({small, big});
    ASSERT_EQ(outcome.saved.size(), 1u);
    const ReadGIF gif = written(outcome.saved[0]);
    // 2400 × 1800 is halved to bring the long side to 1200, which makes the height 900.
    EXPECT_EQ(gif.width, 1200);
    EXPECT_EQ(gif.height, 900);
    ASSERT_EQ(gif.frames.size(), 2u);
    // The 60 × 40 picture is enlarged by the smaller of 1200 / 60 = 20 and 900 / 40 = 22.5. At
    // 1200 × 800 it fills the width, so black is found as far out as x = 1100.
    EXPECT_TRUE(white(gif.frames[0].at(100, 450)));
    EXPECT_TRUE(black(gif.frames[0].at(1100, 450)));
    // Samples on either side of the middle at x = 600 show that the whole picture was scaled down
    // and not cropped.
    EXPECT_TRUE(white(gif.frames[1].at(500, 450)));
    EXPECT_TRUE(black(gif.frames[1].at(700, 450)));
}

TEST_F(ImagesToGIFConverterTest, TurnedAndTransparentPicturesAreDrawnUprightOnWhite) {
    // Stored 300 × 200 with orientation 6: upright 200 × 300, its stored left (white) half on top.
    const InputFile turned = picture("turned.jpg", {.width = 300, .height = 200, .orientation = 6});
    // Transparent in its bottom half.
    const InputFile clear = picture("clear.png", {.width = 200, .height = 300, .alpha = true});
    const auto outcome = run({turned, clear});
    ASSERT_EQ(outcome.saved.size(), 1u);
    const ReadGIF gif = written(outcome.saved[0]);
    EXPECT_EQ(gif.width, 200);
    EXPECT_EQ(gif.height, 300);
    ASSERT_EQ(gif.frames.size(), 2u);
    // Had the orientation been ignored, the halves would lie side by side and both samples at x =
    // 100 would fall on the edge between them.
    EXPECT_TRUE(white(gif.frames[0].at(100, 40)));
    EXPECT_TRUE(black(gif.frames[0].at(100, 260)));
    EXPECT_TRUE(white(gif.frames[1].at(20, 60)));
    EXPECT_TRUE(black(gif.frames[1].at(180, 60)));
    // x = 180 is in the black half, so white here can only be the ground behind the transparent
    // pixels. A sample at x = 20 would be white either way.
    EXPECT_TRUE(white(gif.frames[1].at(180, 260))) << "transparency shows the white";
}

TEST_F(ImagesToGIFConverterTest, PicturesInAWideGamutKeepTheirColoursInTheGIF) {
    // One colour in Display P3; the same numbers in sRGB would be another, duller colour.
    const std::array<int, 3> raw{40, 160, 60};
    // Both pictures store the same numbers and differ only in the profile, so a difference between
    // their frames comes from colour conversion.
    const InputFile wide = picture("wide.png", {.width = 60, .height = 40, .colour = raw, .profile = "p3"});
    const InputFile plain = picture("plain.png", {.width = 60, .height = 40, .colour = raw});

    // The colour as sRGB, worked out by libvips from the profile.
    const Bytes profile = test::shippedProfile("p3");
    test::VipsRef black, flat, samples, converted;
    // vips_linear computes input * zero + level, which turns the single black pixel into the
    // wanted colour whatever it held before.
    const double zero[3] = {0, 0, 0};
    const double level[3] = {double(raw[0]), double(raw[1]), double(raw[2])};
    test::checkVips(vips_black(&black.image, 1, 1, "bands", 3, nullptr), "black");
    test::checkVips(vips_linear(black.image, &flat.image, zero, level, 3, nullptr), "linear");
    // vips_linear gives floating point samples; they go back to 8 bits so that the profile is
    // applied to the same kind of numbers the picture file holds.
    test::checkVips(vips_cast_uchar(flat.image, &samples.image, nullptr), "cast");
    // The copying variant is used because profile is a local buffer that libvips must not take
    // over and free.
    vips_image_set_blob_copy(samples.image, VIPS_META_ICC_NAME, profile.data(), profile.size());
    test::checkVips(vips_icc_transform(samples.image, &converted.image, "srgb", "embedded", TRUE, nullptr), "icc");
    double* values = nullptr;
    int count = 0;
    test::checkVips(vips_getpoint(converted.image, &values, &count, 0, 0, nullptr), "getpoint");
    const std::array<int, 3> srgb{int(values[0]), int(values[1]), int(values[2])};
    // vips_getpoint allocates the array and leaves it to the caller, so it is freed once the
    // values are copied out.
    g_free(values);
    // Guards the test itself. A sum above 30 means that red or blue differs by at least 16, far
    // beyond the tolerance of 3 below, so a frame drawn with the profile ignored cannot pass as
    // converted.
    ASSERT_GT(std::abs(srgb[0] - raw[0]) + std::abs(srgb[2] - raw[2]), 30) << "the profile makes a difference";

    const auto near = [](std::array<std::uint8_t, 3> got, std::array<int, 3> want) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(got[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]) > 3) return false;
        }
        return true;
    };
    // Draws one frame without the writer, so a wrong colour here points to the drawing and not to
    // the palette reduction that follows in a full run.
    const RGBAImage frame = ImagesToGIFConverter::frame(ImagePipeline::load(wide.url).image, GIFCanvas{60, 40});
    const std::array<std::uint8_t, 3> drawn{frame.pixels[0], frame.pixels[1], frame.pixels[2]};
    EXPECT_TRUE(near(drawn, srgb)) << int(drawn[0]) << " " << int(drawn[1]) << " " << int(drawn[2]);

    // Larger than the canvas may be, the third picture is shrunk while it is decoded.
    const InputFile large = picture("large.png", {.width = 1300, .height = 100, .colour = raw, .profile = "p3"});
    // The large picture has the greatest area, 130000 pixels, and so sets the canvas, capped at
    // 1200 wide. The other two are enlarged onto it.
    const auto outcome = run({wide, plain, large});
    ASSERT_EQ(outcome.saved.size(), 1u);
    const ReadGIF gif = written(outcome.saved[0]);
    ASSERT_EQ(gif.frames.size(), 3u);
    // The pictures are centred on the canvas, so its middle lies inside each of them whatever
    // margins they have.
    const int x = gif.width / 2;
    const int y = gif.height / 2;
    EXPECT_TRUE(near(gif.frames[0].at(x, y), srgb)) << "the P3 picture";
    EXPECT_TRUE(near(gif.frames[1].at(x, y), raw)) << "a picture without a profile is taken as sRGB";
    EXPECT_TRUE(near(gif.frames[2].at(x, y), srgb)) << "the shrunk P3 picture";
}

TEST_F(ImagesToGIFConverterTest, FramePlacesThePictureOnTheCanvas) {
    const InputFile wide = picture("wide.png", {.width = 100, .height = 50});
    const auto loaded = ImagePipeline::load(wide.url);
    // 100 × 50 fits a 200 × 200 canvas at twice its size: 200 × 100, from y = 50 to y = 150.
    const RGBAImage frame = ImagesToGIFConverter::frame(loaded.image, GIFCanvas{200, 200});
    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 200);
    ASSERT_EQ(frame.pixels.size(), 200u * 200u * 4u);
    // Reads the red sample alone, which is enough to tell white from black. The margins are
    // sampled at x = 150, under the black half, so white there cannot come from the picture.
    const auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y * 200 + x) * 4]; };
    EXPECT_EQ(at(150, 20), 255) << "white above the picture";
    EXPECT_EQ(at(150, 180), 255) << "white below it";
    EXPECT_GT(at(20, 100), 225);
    EXPECT_LT(at(180, 100), 30);
    EXPECT_EQ(frame.pixels[3], 255) << "opaque";
    // An empty image has to raise the error, not yield a blank frame.
    EXPECT_THROW(ImagesToGIFConverter::frame(Image(), GIFCanvas{10, 10}), ConversionError);
}

TEST_F(ImagesToGIFConverterTest, AFileIsReadByItsNameAloneWhateverTheNameHolds) {
    const Bytes picture = test::makePicture({.width = 120, .height = 90});
    for (const std::string& name : test::namesReadAsOptions()) {
        // Each name gets a folder of its own, so a file written for one name is not a neighbour of
        // the next one.
        const std::filesystem::path own = folder / ("own " + name);
        std::filesystem::create_directory(own);
        // A single picture is enough for run, although offers proposes the GIF only from two up.
        const auto outcome = run({asInput(test::writeUnderOddName(own, name, picture))});
        ASSERT_EQ(outcome.saved.size(), 1u) << name << (outcome.failures.empty() ? "" : outcome.failures[0].message);
        const ReadGIF gif = written(outcome.saved[0]);
        EXPECT_EQ(gif.width, 120) << name;
        EXPECT_EQ(gif.height, 90) << name;
    }
}

TEST_F(ImagesToGIFConverterTest, UnreadableFilesAreLeftOut) {
    const InputFile first = picture("first.png", {.width = 40, .height = 30});
    const InputFile broken = input("broken.jpg", toBytes("not a picture"));
    // Claims 100000 × 100000 pixels: it fails on its own instead of taking the machine's memory.
    const InputFile huge =
        input("huge.png", test::claimingSize(test::makePicture({.suffix = ".png", .width = 40, .height = 30}), 100000, 100000));
    const InputFile last = picture("last.jpg", {.width = 40, .height = 30});
    const auto outcome = run({first, broken, huge, last});
    // The first and the last picture are the readable ones, so leaving out the two between them
    // must not end the selection early.
    ASSERT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "first.gif"});
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"broken.jpg", unreadable}, {"huge.png", unreadable}}));
    // The total stays at the four selected files while only two frames are made, so the count ends
    // at 2 and does not reach 4.
    EXPECT_EQ(progressCalls, steps({0, 1, 2}, 4)) << "frames against selected files";
    EXPECT_EQ(written(outcome.saved[0]).frames.size(), 2u);
}

TEST_F(ImagesToGIFConverterTest, APictureThatFailsToDecodeGivesUpTheGIF) {
    const InputFile first = picture("first.png", {.width = 40, .height = 30});
    const Bytes whole = test::makePicture({.width = 200, .height = 200});
    // Half a JPEG keeps its header, so its size can still be read when the canvas is chosen. The
    // damage shows only when its pixels are decoded for a frame, which is too late to leave it
    // out.
    const InputFile cut = input("cut.jpg", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    const auto before = listFolder(folder.path());
    const auto outcome = run({first, cut});
    EXPECT_TRUE(outcome.saved.empty());
    // The failure is recorded against the first file, which gives the GIF its name, and not
    // against the damaged one.
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"first.png", unreadable}}));
    EXPECT_EQ(listFolder(folder.path()), before);
}

TEST_F(ImagesToGIFConverterTest, NothingReadableWritesNothing) {
    const InputFile a = input("a.png", toBytes("no"));
    const InputFile b = input("b.jpg", toBytes("no"));
    const auto outcome = run({a, b});
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"a.png", unreadable}, {"b.jpg", unreadable}}));
    // With no readable picture there is no canvas, and the run ends before the step of 0.
    EXPECT_TRUE(progressCalls.empty());
}

TEST_F(ImagesToGIFConverterTest, CancellingWritesNothing) {
    const InputFile a = picture("a.png", {.width = 40, .height = 30});
    const InputFile broken = input("broken.png", toBytes("no"));
    const InputFile b = picture("b.png", {.width = 40, .height = 30});
    const InputFile c = picture("c.png", {.width = 40, .height = 30});
    std::stop_source stop;
    const auto before = listFolder(folder.path());
    // Called directly because the callback has to request the stop as well as record the progress.
    const auto outcome = ImagesToGIFConverter().run(
        Conversion::animatedGIF(), {a, broken, b, c}, {},
        [&](double done, int total) {
            recorder()(done, total);
            // Fires when the first frame is reported, with two readable pictures still to come.
            if (done == 1) stop.request_stop();
        },
        stop.get_token());
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_TRUE(outcome.cancelled);
    // The canvas depends on the sizes of all readable pictures, so the broken one is found before
    // the first frame is made and stays reported after the stop.
    EXPECT_EQ(outcome.failures, (std::vector<ConversionFailure>{{"broken.png", unreadable}}));
    EXPECT_EQ(progressCalls, steps({0, 1}, 4));
    // The folder is as before the run, so no temporary file is left either.
    EXPECT_EQ(listFolder(folder.path()), before);
}

TEST_F(ImagesToGIFConverterTest, AStopDuringTheLastFrameStillCancels) {
    const InputFile a = picture("a.png", {.width = 40, .height = 30});
    const InputFile b = picture("b.png", {.width = 40, .height = 30});
    std::stop_source stop;
    const auto before = listFolder(folder.path());
    const auto outcome = ImagesToGIFConverter().run(
        Conversion::animatedGIF(), {a, b}, {},
        [&](double done, int) {
            // The second of two frames has been reported, so the stop arrives when no picture is
            // left to load. The run must still look at it before it saves the GIF.
            if (done == 2) stop.request_stop();
        },
        stop.get_token());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_TRUE(outcome.failures.empty()) << "a frame cut short by the stop is no failure";
    EXPECT_EQ(listFolder(folder.path()), before);
}

TEST_F(ImagesToGIFConverterTest, AnExistingFileIsNeverReplaced) {
    const InputFile shots = picture("shots.png", {.width = 40, .height = 30});
    const InputFile other = picture("other.png", {.width = 40, .height = 30});
    writeFile(folder / "shots.gif", "mine");
    const auto outcome = run({shots, other});
    // A taken name gets a number in brackets, and the file that held the name keeps its contents.
    EXPECT_EQ(outcome.saved, std::vector<std::filesystem::path>{folder / "shots (1).gif"});
    EXPECT_EQ(readFile(folder / "shots.gif"), toBytes("mine"));
}

TEST_F(ImagesToGIFConverterTest, AMissingFolderFailsTheFirstFileAlone) {
    const InputFile a = picture("a.png", {.width = 40, .height = 30});
    const InputFile b = picture("b.png", {.width = 40, .height = 30});
    ConversionSettings settings;
    // The folder is never created, so the destination does not exist when the run starts.
    settings.destination = OutputDestination::folder(folder / "gone");
    const auto outcome = run({a, b}, settings);
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"a.png", ConversionError::folderMissing("gone").errorDescription()}}));
    // The destination is refused before the first frame, and once for the whole run: b.png gets no
    // failure of its own.
    EXPECT_TRUE(progressCalls.empty());
}

TEST_F(ImagesToGIFConverterTest, AFullDiskLeavesNoPartialFile) {
    // Noise keeps the GIF well above the write allowance set below. A flat picture might fit
    // within it and never meet the fault.
    const InputFile a = picture("a.png", {.width = 300, .height = 300, .noise = Noise::grey});
    const InputFile b = picture("b.png", {.width = 300, .height = 300, .noise = Noise::grey});
    test::FaultyCalls calls;
    calls.writeError = ENOSPC;
    // Some output is accepted before the error, so there is a partly written file to clean up.
    calls.writeAllowance = 1000;
    const auto before = listFolder(folder.path());
    const auto outcome = run({a, b}, {}, {}, calls);
    EXPECT_TRUE(outcome.saved.empty());
    EXPECT_EQ(outcome.failures,
              (std::vector<ConversionFailure>{{"a.png", diskFull().errorDescription()}}));
    // Comparing whole listings catches a leftover under a temporary name as well as under a.gif.
    EXPECT_EQ(listFolder(folder.path()), before);
}

} // namespace
} // namespace ostrel
