// What the converter process leaves and keeps doing when work is cut short: a picture that takes too
// long or is no longer wanted.
#include "conversion/WorkerConversionService.h"

#include "ChildProcesses.h"
#include "QtApplicationEnvironment.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

[[maybe_unused]] ::testing::Environment* const environment =
    addQtApplicationEnvironment<QCoreApplication>("app-conversion-bounds-tests");

// A drawing of a couple of hundred bytes whose filter keeps a processor busy for minutes.
constexpr const char* slowDrawing =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"><filter id="f">)svg"
    R"svg(<feTurbulence baseFrequency="0.01" numOctaves="99"/></filter>)svg"
    R"svg(<rect width="4000" height="4000" filter="url(#f)"/></svg>)svg";

class WorkerConversionServiceBoundsTest : public ::testing::Test {
protected:
    static WorkerConversionService::Options options(WorkerProcess::Limits limits) {
        return {.program = OSTREL_CONVERT_PROGRAM, .limits = limits};
    }
    static WorkerProcess::Limits limits(int cpuSeconds, std::chrono::milliseconds pictureTime) {
        return {.memoryBytes = WorkerConversionService::machineLimits().memoryBytes, .cpuSeconds = cpuSeconds,
                .pictureTime = pictureTime};
    }

    InputFile write(const std::string& name, const std::string& content, InputKind kind, const char* type) {
        std::ofstream(folder / name, std::ios::binary) << content;
        return {folder / name, kind, type};
    }
    InputFile svg(const std::string& name, const std::string& content) {
        return write(name, content, InputKind::svg, "public.svg-image");
    }
    TemporaryDirectory folder;
};

TEST_F(WorkerConversionServiceBoundsTest, APictureThatTakesTooLongIsAbsentAndItsDrawingEnds) {
    WorkerConversionService service(options(limits(600, 1s)));
    bool answered = false;
    std::optional<QImage> picture;
    const auto asked = std::chrono::steady_clock::now();
    auto task = service.picture(svg("slow.svg", slowDrawing), 80, [&](std::optional<QImage> made) {
        answered = true;
        picture = std::move(made);
    });
    // The drawing takes minutes; the picture was given up once its second had passed.
    ASSERT_TRUE(waitUntil([&] { return answered; }, 30s));
    RecordProperty("answered_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              std::chrono::steady_clock::now() - asked).count()));
    EXPECT_FALSE(picture);
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid) << "the converter process itself goes on serving";
    EXPECT_TRUE(runningChildrenOf(*pid).empty()) << "nothing goes on drawing";
}

TEST_F(WorkerConversionServiceBoundsTest, APictureNoLongerWantedEndsItsDrawingWhileTheProcessServesOn) {
    WorkerConversionService service(options(limits(600, 600s)));
    const InputFile slow = svg("slow.svg", slowDrawing);
    auto task = service.picture(slow, 80, [](std::optional<QImage>) { ADD_FAILURE() << "a dropped picture is not answered"; });
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);
    ASSERT_TRUE(waitUntil([&] { return !runningChildrenOf(*pid).empty(); }, 30s)) << "it is drawing";
    // The panel's files go.
    task.drop();
    EXPECT_TRUE(waitUntil([&] { return runningChildrenOf(*pid).empty(); }, 30s)) << "nothing goes on drawing";
    EXPECT_EQ(service.workerPid(), pid);

    bool answered = false;
    auto next = service.picture(svg("small.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)"), 80,
                                [&](std::optional<QImage>) { answered = true; });
    EXPECT_TRUE(waitUntil([&] { return answered; }, 60s));
}

} // namespace
} // namespace ostrel::test
