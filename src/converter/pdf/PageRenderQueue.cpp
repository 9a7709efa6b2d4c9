#include "pdf/PageRenderQueue.h"

#include "image/DecodeGeometry.h"
#include "image/ImageConverter.h"
#include "pdf/PageRaster.h"

#include <poppler.h>

#include <algorithm>

namespace ostrel {

namespace {

// How many finished pages may wait for the writer per drawing thread.
constexpr int pagesAheadPerThread = 2;

// The pixels page `index` will take, so the budget can be reserved before it is drawn; 0 when it
// cannot be told (the drawing then fails on its own).
std::int64_t pixelsOf(const PDFPage& page, double scale) {
    if (!page) return 0;
    double width = 0;
    double height = 0;
    poppler_page_get_size(page.get(), &width, &height);
    const auto pixels = PageRaster::pixelSize(width, height, scale);
    return pixels ? std::int64_t{pixels->width} * pixels->height : 0;
}

} // namespace

int PageRenderQueue::threadsFor(int pageCount, int threads) { return std::clamp(pageCount, 1, std::max(1, threads)); }

PageRenderQueue::PageRenderQueue(std::filesystem::path file, PDFDocument document, Options options)
    : file_(std::move(file)), options_(options), pageCount_(document.pageCount()) {
    const int threads = threadsFor(pageCount_, options_.threads);
    if (threads == 1) {
        inlineDocument_ = std::move(document);
        return;
    }
    window_ = pagesAheadPerThread * threads;
    threads_.reserve(static_cast<std::size_t>(threads));
    threads_.emplace_back(&PageRenderQueue::work, this, std::optional<PDFDocument>(std::move(document)));
    for (int i = 1; i < threads; ++i) threads_.emplace_back(&PageRenderQueue::work, this, std::nullopt);
}

PageRenderQueue::~PageRenderQueue() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

PageRenderQueue::Result PageRenderQueue::renderPage(const PDFDocument& document, int index, const Options& options) {
    Result result;
    try {
        const PDFPage page = document.page(index);
        if (page) {
            const Image picture = PageRaster::render(page, options.scale);
            // The picture prints at the page's size: `scale` pixels a point.
            const double pixelsPerMillimetre = options.scale * 72.0 / 25.4;
            ImageProperties properties;
            properties.set(ImageProperties::xResolution, pixelsPerMillimetre);
            properties.set(ImageProperties::yResolution, pixelsPerMillimetre);
            properties.set(ImageProperties::resolutionUnit, std::string("in"));
            result.bytes = ImageConverter::encode(picture, picture.hasAlpha(), properties, options.format, options.quality);
        }
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

std::optional<Bytes> PageRenderQueue::take(int index) {
    Result result;
    if (inlineDocument_) {
        result = renderPage(*inlineDocument_, index, options_);
    } else {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return ready_.contains(index); });
        auto found = ready_.find(index);
        result = std::move(found->second);
        ready_.erase(found);
        nextToTake_ = index + 1;
        guard.unlock();
        changed_.notify_all();
    }
    if (result.error) std::rethrow_exception(result.error);
    return std::move(result.bytes);
}

bool PageRenderQueue::reserve(std::int64_t pixels) {
    std::unique_lock guard(lock_);
    // A page always goes when nothing else is drawn, so one too large for the budget still fails or
    // succeeds on its own.
    changed_.wait(guard, [&] {
        return stopping_ || pixelsInFlight_ == 0 || pixelsInFlight_ + pixels <= DecodeGeometry::maxPixelCount;
    });
    if (stopping_) return false;
    pixelsInFlight_ += pixels;
    return true;
}

void PageRenderQueue::work(std::optional<PDFDocument> document) {
    for (;;) {
        int index = 0;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] {
                return stopping_ || nextToClaim_ >= pageCount_ || nextToClaim_ < nextToTake_ + window_;
            });
            if (stopping_ || nextToClaim_ >= pageCount_) return;
            index = nextToClaim_++;
        }
        Result result;
        if (!document) {
            try {
                document = PDFDocument::open(file_);
            } catch (...) {
                // The file changed under us: this thread's page fails as the file would.
                result.error = std::current_exception();
            }
        }
        if (document) {
            const std::int64_t pixels = pixelsOf(document->page(index), options_.scale);
            if (!reserve(pixels)) return;
            result = renderPage(*document, index, options_);
            std::lock_guard guard(lock_);
            pixelsInFlight_ -= pixels;
        }
        {
            std::lock_guard guard(lock_);
            ready_.emplace(index, std::move(result));
        }
        changed_.notify_all();
        if (!document) return;
    }
}

} // namespace ostrel
