/*
 * Draws and encodes the pages of one PDF and hands them to a single caller in page order. With one
 * thread, `take` draws the page itself; otherwise workers claim pages in turn, each with its own
 * document and canvas, and leave results in `ready_` until `take` collects them. `lock_` guards
 * the shared counters and `changed_` announces changes to them. Workers are held back by a window
 * of pages ahead of the caller and by a memory budget, so the caller must take the pages in order
 * from 0, each once.
 */
#include "pdf/PageRenderQueue.h"

#include "image/ImageConverter.h"
#include "image/ImagePipeline.h"
#include "image/XRGBJPEG.h"
#include "pdf/PageRaster.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// How many finished pages may wait for the writer per drawing thread.
constexpr int pagesAheadPerThread = 2;

// The bytes of a surface for page `index`; 0 when its size cannot be told (the drawing then fails on
// its own).
std::int64_t surfaceBytesOf(const PDFDocument& document, int index, double scale) {
    const auto pixels = PageRaster::pixelSizeOf(document.page(index), scale);
    return pixels ? PageRaster::surfaceBytes(*pixels) : 0;
}

} // namespace

int PageRenderQueue::threadsFor(int pageCount, int threads, std::int64_t pageBytes, std::int64_t memoryBudget) {
    std::int64_t count = std::min(pageCount, threads);
    // With a budget of 350 MB and pages of 100 MB, at most 3 threads draw. A size of 0 is unknown
    // and sets no limit; the result is at least 1 even when one page exceeds the budget.
    if (pageBytes > 0) count = std::min(count, memoryBudget / pageBytes);
    return static_cast<int>(std::max<std::int64_t>(1, count));
}

PageRenderQueue::PageRenderQueue(std::filesystem::path file, PDFDocument document, Options options)
    : file_(std::move(file)), options_(options), pageCount_(document.pageCount()) {
    // The first page stands for all of them here; larger pages further on are held back by
    // `reserve`.
    const int threads = threadsFor(pageCount_, options_.threads, surfaceBytesOf(document, 0, options_.scale),
                                   options_.memoryBudget);
    if (threads == 1) {
        inlineDocument_ = std::move(document);
        inlineCanvas_ = std::make_unique<PageCanvas>();
        return;
    }
    // Four threads give a window of 8 pages. It is set before any thread starts, because the
    // workers read it.
    window_ = pagesAheadPerThread * threads;
    threads_.reserve(static_cast<std::size_t>(threads));
    // The first worker takes over the document already open; the others start without one and open
    // the file themselves, since an instance must not be shared between threads.
    threads_.emplace_back(&PageRenderQueue::work, this, std::optional<PDFDocument>(std::move(document)));
    for (int i = 1; i < threads; ++i) threads_.emplace_back(&PageRenderQueue::work, this, std::nullopt);
}

PageRenderQueue::~PageRenderQueue() {
    {
        std::lock_guard guard(lock_);
        // Set under the lock so that a worker about to wait cannot miss it. A page being drawn is
        // still finished, and the joins below wait for that because the workers use this object's
        // members.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

int PageRenderQueue::threads() const { return threads_.empty() ? 1 : static_cast<int>(threads_.size()); }

PageRenderQueue::Peak PageRenderQueue::peak() const {
    std::lock_guard guard(lock_);
    return peak_;
}

PageRenderQueue::Result PageRenderQueue::renderPage(PageCanvas& canvas, const PDFDocument& document, int index,
                                                    const Options& options) {
    Result result;
    // An exception leaving a worker thread would end the process, so it travels in the result and
    // `take` throws it on the caller's thread. A page the document cannot give leaves both bytes
    // and error empty.
    try {
        const PDFPage page = document.page(index);
        if (page) {
            const XRGBRows rows = canvas.draw(page, options.scale);
            // Pictures that print at the page's size: `scale` pixels a point.
            const double pixelsPerInch = options.scale * 72.0;
            if (options.format == ImageFormat::jpeg) {
                // libjpeg reads the surface's rows as they are, with no RGB copy of the page.
                result.bytes = XRGBJPEG::encode(rows, options.quality, static_cast<int>(std::lround(pixelsPerInch)));
            } else {
                // The picture lies in the canvas's memory, so it has to be encoded before the
                // canvas draws again.
                const Image picture = canvas.rgbPicture();
                ImageProperties properties;
                // The value stays in pixels a millimetre, as libvips keeps it, although the unit
                // recorded below is the inch.
                properties.set(ImageProperties::xResolution, pixelsPerInch / 25.4);
                properties.set(ImageProperties::yResolution, pixelsPerInch / 25.4);
                properties.set(ImageProperties::resolutionUnit, std::string("in"));
                // The smallest files would take some 40 % more time for 5 % fewer bytes.
                result.bytes = ImageConverter::encode(picture, picture.hasAlpha(), properties, options.format,
                                                      options.quality, ImagePipeline::Effort::quick);
            }
        }
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

std::optional<Bytes> PageRenderQueue::take(int index) {
    Result result;
    if (inlineDocument_) {
        result = renderPage(*inlineCanvas_, *inlineDocument_, index, options_);
        std::lock_guard guard(lock_);
        peak_.bytes = std::max(peak_.bytes, inlineCanvas_->bytes() + (result.bytes ? std::int64_t(result.bytes->size()) : 0));
        peak_.pagesAhead = 1;
    } else {
        std::unique_lock guard(lock_);
        // Blocks until a worker has delivered this page; a page already taken would never arrive,
        // as its result is erased below.
        changed_.wait(guard, [&] { return ready_.contains(index); });
        auto found = ready_.find(index);
        result = std::move(found->second);
        ready_.erase(found);
        // The bytes now belong to the caller and no longer count against the budget.
        if (result.bytes) held_ -= static_cast<std::int64_t>(result.bytes->size());
        // Moves the window on and names the page that may pass the budget, so workers waiting for
        // either are woken below.
        nextToTake_ = index + 1;
        guard.unlock();
        changed_.notify_all();
    }
    // Thrown only after the counters have moved on, so a failed page does not hold up the ones
    // after it.
    if (result.error) std::rethrow_exception(result.error);
    return std::move(result.bytes);
}

void PageRenderQueue::waitUntilStalled() {
    std::unique_lock guard(lock_);
    // Waiting and finished workers both count as stalled, so this returns once none can go on
    // without another `take`.
    changed_.wait(guard, [&] { return stalled_ == static_cast<int>(threads_.size()); });
}

// Changes shared counters without locking, so with workers running the caller must already hold
// `lock_`.
void PageRenderQueue::hold(std::int64_t bytes) {
    held_ += bytes;
    peak_.bytes = std::max(peak_.bytes, held_);
}

// Counts the bytes of a surface before it is allocated, waiting for room if need be. False means
// the queue is shutting down and nothing was counted.
bool PageRenderQueue::reserve(int index, std::int64_t bytes) {
    std::unique_lock guard(lock_);
    // The page the writer waits for always goes, so one too large for the budget is still drawn.
    const auto room = [&] { return stopping_ || held_ + bytes <= options_.memoryBudget || index == nextToTake_; };
    if (!room()) {
        ++stalled_;
        changed_.notify_all();
        changed_.wait(guard, room);
        --stalled_;
    }
    if (stopping_) return false;
    hold(bytes);
    return true;
}

void PageRenderQueue::work(std::optional<PDFDocument> document) {
    PageCanvas canvas;
    std::int64_t canvasHeld = 0;  // the canvas's bytes, counted in `held_`
    // A worker that ends gives its canvas's bytes back and stays counted as stalled, or
    // `waitUntilStalled` would wait for it forever.
    const auto finish = [&] {
        std::lock_guard guard(lock_);
        held_ -= canvasHeld;
        ++stalled_;
        changed_.notify_all();
    };
    for (;;) {
        int index = 0;
        {
            std::unique_lock guard(lock_);
            const auto claimable = [&] {
                // With a window of 8 and page 3 next to be taken, the pages up to index 10 may be
                // claimed.
                return stopping_ || nextToClaim_ >= pageCount_ || nextToClaim_ < nextToTake_ + window_;
            };
            if (!claimable()) {
                ++stalled_;
                changed_.notify_all();
                changed_.wait(guard, claimable);
                --stalled_;
            }
            if (stopping_ || nextToClaim_ >= pageCount_) break;
            // Claimed under the lock, so no two workers draw the same page.
            index = nextToClaim_++;
            peak_.pagesAhead = std::max(peak_.pagesAhead, nextToClaim_ - nextToTake_);
        }
        Result result;
        // Opened only once a page is claimed, so a worker that gets none never opens the file.
        if (!document) {
            try {
                document = PDFDocument::open(file_);
            } catch (...) {
                // The file changed under us: this thread's page fails as the file would.
                result.error = std::current_exception();
            }
        }
        if (document) {
            const std::int64_t bytes = surfaceBytesOf(*document, index, options_.scale);
            if (bytes > canvas.bytes()) {
                // A larger page needs a larger surface: the one it had goes back first.
                canvas.release();
                {
                    std::lock_guard guard(lock_);
                    // Given back before `reserve` may wait; bytes still counted for the old
                    // surface could otherwise keep this worker and others waiting.
                    held_ -= canvasHeld;
                }
                canvasHeld = 0;
                changed_.notify_all();
                // On shutdown the claimed page is dropped without a result.
                if (!reserve(index, bytes)) break;
                canvasHeld = bytes;
            }
            result = renderPage(canvas, *document, index, options_);
        }
        {
            std::lock_guard guard(lock_);
            // Encoded bytes are counted without waiting, as they already exist; this can take
            // `held_` past the budget.
            if (result.bytes) hold(static_cast<std::int64_t>(result.bytes->size()));
            // A surface kept past the budget (one drawn for the writer alone) goes back at once.
            if (held_ > options_.memoryBudget) {
                canvas.release();
                held_ -= canvasHeld;
                canvasHeld = 0;
            }
            // Failed and empty results are stored too, since `take` waits for an entry whatever it
            // holds.
            ready_.emplace(index, std::move(result));
        }
        changed_.notify_all();
        // A worker that could not open the file delivers that one failure and ends, leaving the
        // remaining pages to the others.
        if (!document) break;
    }
    finish();
}

} // namespace ostrel
