// What the converter process leaves and keeps doing when work is cut short: a picture that takes too
// long or is no longer wanted, and the pages of a PDF whose run is cancelled or whose process ends.
#include "conversion/WorkerConversionService.h"

#include "ChildProcesses.h"
#include "FolderListing.h"
#include "QtApplicationEnvironment.h"
#include "SlowDrawing.h"
#include "TemporaryDirectory.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Runs while globals are initialised, before main, so the environment is asked for ahead of every
// test. Nothing reads the pointer; it exists to give the call a place, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const environment =
    addQtApplicationEnvironment<QCoreApplication>("app-conversion-bounds-tests");

// A PDF of `count` square pages `side` points wide, each a blue square on white.
std::string squarePagesPDF(int count, int side) {
    // The file is built in one pass: each object notes its byte offset as it is appended, and the
    // table at the end is written from those notes. Anything added to `pdf` between objects is
    // therefore counted too.
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    // An object's number is its place in the order of calls, so the order is fixed: 1 the catalog,
    // 2 the page list, 3 the shared content, and the pages from 4 on.
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // The pages are named before they are written, which holds only while exactly three objects
    // precede them. Two pages give "4 0 R 5 0 R ".
    for (int page = 0; page < count; ++page) kids += std::to_string(4 + page) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    // A margin of 10 points on each side: a page of 100 gets a square of 80. `side` must be above
    // 20 for the square to have any area.
    const std::string content = "0.2 0.4 0.8 rg 10 10 " + std::to_string(side - 20) + " " + std::to_string(side - 20) + " re f";
    // The length covers the content alone, not the line break that parts it from endstream.
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    const std::string box = "[0 0 " + std::to_string(side) + " " + std::to_string(side) + "]";
    // All pages draw the same content object, so hundreds of them add little to the size of the
    // file.
    for (int page = 0; page < count; ++page) object("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Contents 3 0 R >>");
    const std::size_t table = pdf.size();
    // Entry 0, the head of the free list, counts as well: two pages make five objects and a table
    // of "0 6".
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        // An entry must be exactly 20 bytes, space and line feed at its end included, because
        // readers find entries by multiplying. The 21st byte is for the terminating zero.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

// Leaves out names that start with a dot, so an ended process may leave hidden files without
// failing the comparison. Use listFolder itself where those must be gone too.
std::set<std::string> shownNamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names = listFolder(folder);
    std::erase_if(names, [](const std::string& name) { return name.starts_with('.'); });
    return names;
}

class WorkerConversionServiceBoundsTest : public ::testing::Test {
protected:
    static WorkerConversionService::Options options(WorkerProcess::Limits limits) {
        return {.program = OSTREL_CONVERT_PROGRAM, .limits = limits};
    }
    // The memory stays at what the service picks for the machine, so that only the processor time
    // or the picture's time can cut the work short.
    static WorkerProcess::Limits limits(int cpuSeconds, std::chrono::milliseconds pictureTime) {
        return {.memoryBytes = WorkerConversionService::machineLimits().memoryBytes, .cpuSeconds = cpuSeconds,
                .pictureTime = pictureTime};
    }

    // The stream is a temporary and closes at the end of its statement, so the content is on disk
    // before the InputFile is handed out. Kind and type are the caller's word; nothing is
    // detected.
    InputFile write(const std::string& name, const std::string& content, InputKind kind, const char* type) {
        std::ofstream(folder / name, std::ios::binary) << content;
        return {folder / name, kind, type};
    }
    InputFile svg(const std::string& name, const std::string& content) {
        return write(name, content, InputKind::svg, "public.svg-image");
    }
    InputFile pdf(const std::string& name, const std::string& content) {
        return write(name, content, InputKind::pdf, "com.adobe.pdf");
    }

    struct Run {
        ConversionTask task;
        double done = 0;
        std::optional<ConversionOutcome> outcome;
    };
    // The callbacks write through a raw pointer, so the Run lives on the heap, where its address
    // survives the return. The caller has to keep it for as long as the service may still call
    // back.
    std::unique_ptr<Run> pagesToPNG(WorkerConversionService& service, const InputFile& file) {
        auto run = std::make_unique<Run>();
        Run* raw = run.get();
        run->task = service.run(
            Conversion::pdfPages(ImageFormat::png), {file}, ConversionSettings{},
            [raw](double done, int) { raw->done = done; }, [raw](ConversionOutcome outcome) { raw->outcome = std::move(outcome); });
        return run;
    }

    // Belongs to the fixture, so it outlives the services, which are locals of the test bodies.
    TemporaryDirectory folder;
};

TEST_F(WorkerConversionServiceBoundsTest, APictureThatTakesTooLongIsAbsentAndItsDrawingEnds) {
    // With 600 s of processor time allowed, the one second for the picture is the limit that is
    // reached first.
    WorkerConversionService service(options(limits(600, 1s)));
    // Kept apart from `picture`, since a picture given up is also answered, with nothing in it.
    bool answered = false;
    std::optional<QImage> picture;
    const auto asked = std::chrono::steady_clock::now();
    auto task = service.picture(svg("slow.svg", slowDrawing()), 80, [&](std::optional<QImage> made) {
        answered = true;
        picture = std::move(made);
    });
    // The drawing takes minutes; the picture was given up once its second had passed.
    ASSERT_TRUE(waitUntil([&] { return answered; }, 30s));
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(took, 1s) << "given up by its time, not by a drawing that failed at once";
    RecordProperty("answered_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_FALSE(picture);
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid) << "the converter process itself goes on serving";
    // Drawing happens in a child of the converter process, which is why it can be ended while its
    // parent keeps its pid.
    EXPECT_TRUE(runningChildrenOf(*pid).empty()) << "nothing goes on drawing";
}

TEST_F(WorkerConversionServiceBoundsTest, APictureNoLongerWantedEndsItsDrawingWhileTheProcessServesOn) {
    // Both limits lie far beyond the 30 s waits below, so only the drop can account for the
    // drawing's end.
    WorkerConversionService service(options(limits(600, 600s)));
    const InputFile slow = svg("slow.svg", slowDrawing());
    auto task = service.picture(slow, 80, [](std::optional<QImage>) { ADD_FAILURE() << "a dropped picture is not answered"; });
    const auto pid = service.workerPid();
    ASSERT_TRUE(pid);
    // Without this wait the drop could come before the drawing starts, and the check for no
    // children would pass without proving anything.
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

TEST_F(WorkerConversionServiceBoundsTest, ACancelledRunLeavesNoPageOfItsPDF) {
    WorkerConversionService service(options(limits(600, 60s)));
    const InputFile many = pdf("many.pdf", squarePagesPDF(200, 1000));
    // Taken once the PDF is written and before the run starts, so it holds the input and none of
    // the output.
    const auto before = listFolder(folder.path());
    auto run = pagesToPNG(service, many);
    // An outcome ends the wait too, so a run that fails early is reported at once by the next
    // check instead of after two minutes.
    ASSERT_TRUE(waitUntil([&] { return run->done >= 2 || run->outcome; }, 120s));
    ASSERT_FALSE(run->outcome) << "two pages are written before it ends";
    run->task.stop();
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 60s));
    EXPECT_TRUE(run->outcome->cancelled);
    EXPECT_TRUE(run->outcome->saved.empty());
    EXPECT_EQ(shownNamesIn(folder.path()), before) << "the summary says no page was saved: none shows";

    // Whatever its process could not remove before it was ended goes with the next pages made there.
    auto next = pagesToPNG(service, pdf("two.pdf", squarePagesPDF(2, 100)));
    ASSERT_TRUE(waitUntil([&] { return next->outcome.has_value(); }, 60s));
    ASSERT_EQ(next->outcome->saved.size(), 2u);
    std::set<std::string> expected = before;
    expected.insert({"two.pdf", "two"});
    // Compares hidden names as well, unlike the check above. Both pages are in the one new entry
    // "two".
    EXPECT_EQ(listFolder(folder.path()), expected);
}

TEST_F(WorkerConversionServiceBoundsTest, APDFWhoseProcessEndsLeavesNoPages) {
    // Its processor time runs out part way through the pages.
    WorkerConversionService service(options(limits(2, 60s)));
    // 400 pages against two seconds of processor time: enough work for the limit to fall between
    // the first page and the last.
    const InputFile many = pdf("many.pdf", squarePagesPDF(400, 1000));
    const auto before = listFolder(folder.path());
    auto run = pagesToPNG(service, many);
    ASSERT_TRUE(waitUntil([&] { return run->outcome.has_value(); }, 300s));
    EXPECT_GE(run->done, 1) << "pages were written before the process ended";
    // The PDF counts as one failure, however many of its pages were written or still to come.
    ASSERT_EQ(run->outcome->failures.size(), 1u);
    EXPECT_NE(run->outcome->failures[0].detail.find("processor time"), std::string::npos) << run->outcome->failures[0].detail;
    EXPECT_TRUE(run->outcome->saved.empty());
    EXPECT_EQ(shownNamesIn(folder.path()), before) << "the summary says no page was saved: none shows";
}

} // namespace
} // namespace ostrel::test
