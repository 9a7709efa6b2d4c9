/*
 * Encodes synthetic RGBA frames with GIFWriter and decodes the result with readGIF, so the checks
 * rest on what giflib finds in the bytes. A writer is built with a frame count and the seconds a
 * frame shows, takes exactly that many frames of one size through add, and hands over its bytes in
 * finish. Most refusal cases wrap that whole sequence, so the error may come from whichever call
 * notices the problem. The closing tests use noise, which is costly to reduce to a palette, to
 * look at stopping and at worker threads.
 */
#include "combine/GIFWriter.h"

#include "GIFReading.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stop_token>

namespace ostrel {
namespace {

using test::readGIF;

// A frame of one colour, with a black square in the top left quarter.
RGBAImage frame(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    // The factors are widened before they are multiplied, so the buffer size is not computed in
    // int. For 40 × 30 the black corner covers x below 20 and y below 15, which is why the tests
    // sample (5, 5) for black and (30, 20) for the colour.
    RGBAImage image{width, height, Bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[static_cast<std::size_t>(y * width + x) * 4];
            const bool corner = x < width / 2 && y < height / 2;
            p[0] = corner ? 0 : r;
            p[1] = corner ? 0 : g;
            p[2] = corner ? 0 : b;
            p[3] = a;
        }
    }
    return image;
}

// Noise, so that reducing it is real work.
RGBAImage noise(int width, int height, std::uint32_t seed) {
    RGBAImage image{width, height, Bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)};
    for (std::uint8_t& sample : image.pixels) {
        // A linear congruential step: unsigned arithmetic wraps at 2^32 by definition, so a seed
        // gives the same picture on each run. The top byte is taken because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<std::uint8_t>(seed >> 24);
    }
    return image;
}

// Allows 8 per channel for the shift that palette reduction brings. The bytes are promoted to int
// before subtracting, so a negative difference reaches abs intact.
bool near(std::array<std::uint8_t, 3> got, int r, int g, int b) {
    return std::abs(got[0] - r) <= 8 && std::abs(got[1] - g) <= 8 && std::abs(got[2] - b) <= 8;
}

// Passes only if f throws a ConversionError equal to the encoding failure for GIF, with the
// sentence the user reads checked as well. An exception of another type is not caught here and
// fails the test through gtest.
void expectEncodingFailed(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error, ConversionError::encodingFailed("GIF"));
        EXPECT_EQ(error.errorDescription(), "Ostrel couldn't save it as GIF.");
    }
}

TEST(GIFWriterTest, FramesDelaysLoopAndColoursReadBackWithGiflib) {
    GIFWriter writer(3, 0.5);
    writer.add(frame(40, 30, 255, 0, 0));
    writer.add(frame(40, 30, 0, 255, 0));
    writer.add(frame(40, 30, 0, 0, 255));
    const Bytes bytes = writer.finish();

    std::string error;
    const auto gif = readGIF(bytes, &error);
    ASSERT_TRUE(gif) << error;
    EXPECT_EQ(gif->width, 40);
    EXPECT_EQ(gif->height, 30);
    ASSERT_TRUE(gif->loopCount) << "a NETSCAPE2.0 loop block";
    EXPECT_EQ(*gif->loopCount, 0) << "loops forever";
    ASSERT_EQ(gif->frames.size(), 3u);
    // Same order as the add calls, so frames that came back in another order would fail on their
    // colour.
    const int colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        const auto& f = gif->frames[static_cast<std::size_t>(i)];
        EXPECT_EQ(f.delay, 50) << "frame " << i;
        // The size is asserted before at() is used, because at() computes its index from the width
        // and does no bounds check.
        ASSERT_EQ(f.width, 40);
        ASSERT_EQ(f.height, 30);
        EXPECT_TRUE(near(f.at(30, 20), colours[i][0], colours[i][1], colours[i][2])) << "frame " << i;
        EXPECT_TRUE(near(f.at(5, 5), 0, 0, 0)) << "frame " << i << " keeps its black corner";
    }
}

TEST(GIFWriterTest, AlphaIsIgnoredAndAPhotoLikeFrameKeepsItsColours) {
    // A gradient with far more than 256 colours, half transparent: the frame stays opaque.
    RGBAImage gradient{64, 64, Bytes(64 * 64 * 4)};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &gradient.pixels[static_cast<std::size_t>(y * 64 + x) * 4];
            // 63 * 4 = 252 still fits a byte, so neither ramp wraps. The 64 × 64 pixels are 4096
            // different colours, sixteen times what a palette of 256 can hold.
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = 128;
            p[3] = 100;
        }
    }
    GIFWriter writer(1, 0.1);
    writer.add(gradient);
    const auto gif = readGIF(writer.finish());
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), 1u);
    EXPECT_EQ(gif->frames[0].delay, 10);
    const auto corner = gif->frames[0].at(63, 63);
    // The last pixel was 252, 252, 128. The tolerance is wide because many neighbouring colours
    // must share one palette entry.
    EXPECT_NEAR(corner[0], 252, 24);
    EXPECT_NEAR(corner[1], 252, 24);
    EXPECT_NEAR(corner[2], 128, 24);
}

TEST(GIFWriterTest, Centiseconds) {
    EXPECT_EQ(GIFWriter::centiseconds(0.5), 50);
    EXPECT_EQ(GIFWriter::centiseconds(0.1), 10);
    // 12.5 hundredths round up to 13, where cutting off the fraction would give 12.
    EXPECT_EQ(GIFWriter::centiseconds(0.125), 13);
    EXPECT_EQ(GIFWriter::centiseconds(0), 0);
    EXPECT_EQ(GIFWriter::centiseconds(-1), 0);
    // 65535 is the most the 16-bit delay field of a GIF can hold, so longer times are clamped to
    // it instead of wrapping.
    EXPECT_EQ(GIFWriter::centiseconds(1e9), 65535);
    // Converting NaN to an integer is undefined in C++, so it needs an answer of its own.
    EXPECT_EQ(GIFWriter::centiseconds(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(GIFWriterTest, RefusesWhatItCannotWrite) {
    // Nothing is called on these writers, so the constructor itself has to reject a count of zero
    // or less.
    expectEncodingFailed([] { GIFWriter(0, 0.5); });
    expectEncodingFailed([] { GIFWriter(-2, 0.5); });
    expectEncodingFailed([] {
        GIFWriter writer(2, 0.5);
        writer.add(frame(40, 30, 255, 0, 0));
        writer.finish();  // one frame short
    });
    expectEncodingFailed([] {
        GIFWriter writer(1, 0.5);
        writer.add(frame(40, 30, 255, 0, 0));
        writer.add(frame(40, 30, 0, 255, 0));  // one too many
        writer.finish();
    });
    expectEncodingFailed([] {
        GIFWriter writer(2, 0.5);
        writer.add(frame(40, 30, 255, 0, 0));
        writer.add(frame(30, 40, 0, 255, 0));  // another size
        writer.finish();
    });
    expectEncodingFailed([] {
        GIFWriter writer(1, 0.5);
        RGBAImage shortRows = frame(40, 30, 255, 0, 0);
        // Drops one pixel: 4800 bytes become 4796 while the stated size stays 40 × 30.
        shortRows.pixels.resize(shortRows.pixels.size() - 4);
        writer.add(shortRows);
        writer.finish();
    });
    expectEncodingFailed([] {
        GIFWriter writer(1, 0.5);
        // The buffer matches the stated size, which leaves the width, one past the limit, as the
        // only thing to refuse.
        writer.add(RGBAImage{GIFWriter::maxSide + 1, 1, Bytes(static_cast<std::size_t>(GIFWriter::maxSide + 1) * 4)});
        writer.finish();
    });
    expectEncodingFailed([] { GIFWriter(1, 0.5).finish(); });  // nothing added
}

TEST(GIFWriterTest, AStopCutsShortTheFrameBeingReduced) {
    const RGBAImage noisy = noise(240, 180, 12345);
    GIFWriter going(1, 0.5);
    going.add(noisy);
    // The same picture without a stop gives a GIF, so the failure below comes from the stop and
    // not from the picture.
    EXPECT_FALSE(going.finish().empty());

    std::stop_source stop;
    stop.request_stop();
    GIFWriter stopped(1, 0.5, stop.get_token());
    // Stands outside the checked call: add must accept the frame although the stop was already
    // requested, and the error has to surface in finish.
    stopped.add(noisy);
    expectEncodingFailed([&] { stopped.finish(); });
}

// Linux keeps one entry in this folder for each live thread of the process, so counting entries
// counts threads.
std::size_t threadsOfThisProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST(GIFWriterTest, FramesAreReducedWithoutAThreadTeamLeftWaitingBehind) {
    // The quantizer's OpenMP threads spin while they wait for its next frame; frames are reduced by
    // the quantizer alone on threads of their own instead, which are gone once the GIF is finished.
    const RGBAImage noisy = noise(300, 200, 99);
    const std::size_t before = threadsOfThisProcess();
    GIFWriter writer(6, 0.1);
    for (int k = 0; k < 6; ++k) writer.add(noisy);
    const auto gif = readGIF(writer.finish());
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->frames.size(), 6u);
    // The writer is still in scope here, so its threads must have ended by the time finish
    // returned and not only in its destructor.
    EXPECT_EQ(threadsOfThisProcess(), before);
}

} // namespace
} // namespace ostrel
