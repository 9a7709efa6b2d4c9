// The panel's pictures drawn in a process of their own: ostrel-convert started as the converter
// process starts it, with files made at test time.
#include "PictureProcess.h"

#include "ChildProcesses.h"
#include "PictureRecipe.h"
#include "SlowDrawing.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

class PictureProcessTest : public ::testing::Test {
protected:
    // The memory limit is 2 GiB; the 64-bit type is needed because 2 shifted left by 30 does not
    // fit a 32-bit int. Only the time limit varies between tests.
    static PictureProcess::Options options(std::chrono::milliseconds timeLimit) {
        return {.program = OSTREL_CONVERT_PROGRAM, .memoryBytes = std::int64_t{2} << 30, .timeLimit = timeLimit};
    }

    // The text is written unchecked, so a test can also pass something that is no SVG. The stream
    // is a temporary, closed at the end of its statement, so the file is complete before its path
    // is returned.
    InputFile svg(const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return {folder / name, InputKind::svg, "public.svg-image"};
    }

    TemporaryDirectory folder;
};

TEST_F(PictureProcessTest, ThePictureIsDrawnInAnotherProcessThatEndsWithIt) {
    writePicture(folder / "photo.jpg", {.suffix = ".jpg", .width = 64, .height = 48});
    const InputFile photo{folder / "photo.jpg", InputKind::image, "public.jpeg"};
    const InputFile wide = svg("wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                                           R"(<rect width="100" height="100" fill="#0000ff"/></svg>)");
    struct Case {
        const char* what;
        InputFile file;
        int maxPixels;
        // No value means that draw must return no picture.
        std::optional<std::pair<int, int>> size;
    };
    // maxPixels bounds the longer side and the proportions stay: 200 by 100 at 80 becomes 80 by
    // 40, and 64 by 48 at 32 becomes 32 by 24.
    const std::vector<Case> cases{
        {"a photo, never enlarged", photo, 80, std::pair{64, 48}},
        {"a photo made smaller", photo, 32, std::pair{32, 24}},
        {"a drawing", wide, 80, std::pair{80, 40}},
        {"no picture", svg("text.svg", "this is not a drawing"), 80, std::nullopt},
        {"another kind", InputFile{folder / "clip.mp4", InputKind::video, "public.mpeg-4"}, 80, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picture = PictureProcess::draw(options(60s), c.file, c.maxPixels, {});
        // Has to stop the test on a mismatch, since c.size is dereferenced below whenever there is
        // a picture.
        ASSERT_EQ(picture.has_value(), c.size.has_value());
        if (picture) {
            EXPECT_EQ((std::pair{picture->width, picture->height}), *c.size);
            // Four bytes a pixel, with no padding at the end of a row.
            EXPECT_EQ(picture->pixels.size(), static_cast<std::size_t>(picture->width * picture->height * 4));
        }
        EXPECT_TRUE(runningChildrenOf(::getpid()).empty()) << "the drawing process is gone";
    }
    const auto blue = PictureProcess::draw(options(60s), wide, 80, {});
    ASSERT_TRUE(blue);
    // Row 20, column 10 of the 80 by 40 picture, at byte 6440. The rectangle fills the left half,
    // columns 0 to 39, so this pixel is opaque blue, in the order red, green, blue, alpha.
    const std::uint8_t* pixel = blue->pixels.data() + (20 * 80 + 10) * 4;
    EXPECT_EQ((std::array{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    auto without = options(60s);
    without.program = folder / "no-such-program";
    EXPECT_FALSE(PictureProcess::draw(without, wide, 80, {})) << "a process that cannot start draws nothing";
}

TEST_F(PictureProcessTest, ADrawingThatTakesLongerThanItsTimeIsEnded) {
    const InputFile slow = svg("slow.svg", slowDrawing());
    // Taken before the call, so that starting the process counts towards the time measured.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(PictureProcess::draw(options(1s), slow, 80, {}));
    const auto took = std::chrono::steady_clock::now() - asked;
    // The drawing alone takes minutes; it was ended once its second had passed, and not before: a
    // drawing that failed at once would say nothing of the limit.
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 30s);
    RecordProperty("ended_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_TRUE(runningChildrenOf(::getpid()).empty()) << "nothing goes on drawing";
}

TEST_F(PictureProcessTest, ACancelledPictureEndsItsDrawingAtOnce) {
    const InputFile slow = svg("slow.svg", slowDrawing());
    std::stop_source stop;
    // draw blocks until it has a result, so it runs on another thread. The future is declared
    // after slow and stop, which the task uses by reference: its destructor waits for the task and
    // runs before theirs. The limit of 600 s lies far beyond the waits below, so it cannot be what
    // ends the drawing.
    auto drawn = std::async(std::launch::async,
                            [&] { return PictureProcess::draw(options(600s), slow, 80, stop.get_token()); });
    // The stop must come after the process has started; an earlier one would not show that a
    // running drawing is ended.
    ASSERT_TRUE(waitUntil([] { return !runningChildrenOf(::getpid()).empty(); }, 30s)) << "it is drawing";
    stop.request_stop();
    ASSERT_EQ(drawn.wait_for(30s), std::future_status::ready) << "it did not wait for the drawing";
    EXPECT_FALSE(drawn.get());
    EXPECT_TRUE(runningChildrenOf(::getpid()).empty()) << "nothing goes on drawing";
}

} // namespace
} // namespace ostrel::test
