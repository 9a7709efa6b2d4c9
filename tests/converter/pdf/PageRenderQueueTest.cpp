#include "pdf/PageRenderQueue.h"

#include "SamplePDFs.h"
#include "TempFolder.h"
#include "pdf/PageRaster.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::makePDF;
using test::numberedPages;
using test::writeFile;

class PageRenderQueueTest : public ::testing::Test {
protected:
    test::TempFolder folder;

    std::filesystem::path pdf(const test::SamplePDF& sample) {
        writeFile(folder / "sample.pdf", makePDF(sample));
        return folder / "sample.pdf";
    }

    static PageRenderQueue queue(const std::filesystem::path& file, int threads,
                                 std::int64_t budget = PageRenderQueue::defaultMemoryBudget) {
        return PageRenderQueue(file, PDFDocument::open(file),
                               {.format = ImageFormat::png, .scale = 2.0, .threads = threads, .memoryBudget = budget});
    }

    // Takes every page in order; false when one is missing.
    static bool takeAll(PageRenderQueue& pages, int count) {
        for (int index = 0; index < count; ++index) {
            const auto bytes = pages.take(index);
            if (!bytes || bytes->empty()) return false;
        }
        return true;
    }
};

// The bytes of a surface for a page of `points` × `points` drawn at twice its size.
std::int64_t surfaceOf(double points) {
    return PageRaster::surfaceBytes(*PageRaster::pixelSize(points, points, 2.0));
}

TEST_F(PageRenderQueueTest, RunsNoMoreThanTwoPagesAThreadAheadOfTheWriter) {
    const auto file = pdf(numberedPages(40, 100, 100));
    PageRenderQueue pages = queue(file, 4);
    ASSERT_EQ(pages.threads(), 4);
    // Nothing is taken yet: the threads go as far ahead as the queue lets them, then wait.
    pages.waitUntilStalled();
    EXPECT_LE(pages.peak().pagesAhead, 2 * 4);
    EXPECT_GE(pages.peak().pagesAhead, 4);
    EXPECT_TRUE(takeAll(pages, 40));
    EXPECT_LE(pages.peak().pagesAhead, 2 * 4);
}

TEST_F(PageRenderQueueTest, HoldsItsSurfacesAndWaitingPagesWithinItsBudget) {
    const auto file = pdf(numberedPages(24, 300, 300));
    const std::int64_t budget = 3 * surfaceOf(300) + surfaceOf(300) / 2;
    PageRenderQueue pages = queue(file, 8, budget);
    EXPECT_EQ(pages.threads(), 3) << "no more threads than surfaces the budget holds";
    pages.waitUntilStalled();
    EXPECT_LE(pages.peak().bytes, budget);
    EXPECT_TRUE(takeAll(pages, 24));
    EXPECT_LE(pages.peak().bytes, budget);
    EXPECT_GE(pages.peak().bytes, 3 * surfaceOf(300));
}

TEST_F(PageRenderQueueTest, PagesLargerThanTheBudgetAreDrawnOneAtATime) {
    // The threads are counted for the small first page; each later page alone passes the budget.
    test::SamplePDF sample = numberedPages(8, 400, 400);
    sample.pages[0].width = sample.pages[0].height = 100;
    const auto file = pdf(sample);
    PageRenderQueue pages = queue(file, 3, 3 * surfaceOf(100));
    ASSERT_EQ(pages.threads(), 3);
    EXPECT_TRUE(takeAll(pages, 8));
    // Each large page went when the writer waited for it, alone with at most the small surfaces and
    // the pages already done.
    EXPECT_GE(pages.peak().bytes, surfaceOf(400));
    EXPECT_LT(pages.peak().bytes, surfaceOf(400) + 3 * surfaceOf(100) + surfaceOf(400) / 2);
}

TEST_F(PageRenderQueueTest, ThreadsAreBoundedByThePagesAndTheBudget) {
    struct Case {
        int pages, threads;
        std::int64_t pageBytes, budget;
        int expected;
    };
    const std::vector<Case> cases{
        {50, 8, 8 << 20, 32 << 20, 4},   // A4 at 144 dpi in 32 MiB: four surfaces
        {50, 2, 8 << 20, 32 << 20, 2},   // fewer processors
        {3, 8, 1 << 20, 32 << 20, 3},    // fewer pages
        {50, 8, 64 << 20, 32 << 20, 1},  // a page larger than the budget
        {50, 8, 0, 32 << 20, 8},         // a page whose size cannot be told
        {0, 8, 1 << 20, 32 << 20, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageRenderQueue::threadsFor(c.pages, c.threads, c.pageBytes, c.budget), c.expected)
            << c.pages << " pages, " << c.threads << " threads, " << c.pageBytes << " bytes a page";
    }
}

} // namespace
} // namespace ostrel
