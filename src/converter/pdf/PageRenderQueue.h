#pragma once

#include "base/Bytes.h"
#include "pdf/PDFDocument.h"
#include "vocabulary/ImageFormat.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ostrel {

class PageCanvas;

// Renders and encodes the pages of one PDF ahead of the code that writes them, on up to `threads`
// threads, each with its own copy of the document (poppler documents are not shared between
// threads) and its own drawing surface, kept from page to page, and hands them out strictly in page
// order. The queue holds within `memoryBudget` bytes: the surfaces being drawn on and the encoded
// pages waiting to be taken, counted together. A thread starts on a page only while that page fits
// the budget and no more than two pages a thread wait to be taken; the page the writer waits for
// always goes, alone if it must, so a page larger than the budget is still drawn. With one thread
// every page is drawn by `take` itself.
class PageRenderQueue {
public:
    // The bytes the queue may hold by default: three pages of A4 at twice their size in points.
    static constexpr std::int64_t defaultMemoryBudget = std::int64_t{24} << 20;

    struct Options {
        ImageFormat format = ImageFormat::png;
        double quality = 1.0;  // 0…1, for lossy formats
        double scale = 2.0;    // pixels a point
        int threads = 1;
        std::int64_t memoryBudget = defaultMemoryBudget;
    };

    // What the queue held at most so far.
    struct Peak {
        std::int64_t bytes = 0;  // surfaces being drawn on and encoded pages waiting
        int pagesAhead = 0;      // pages claimed by a thread and not yet taken
    };

    // `document` is `file` opened; the queue uses it on one of its threads and opens `file` again for
    // each further thread.
    PageRenderQueue(std::filesystem::path file, PDFDocument document, Options options);
    ~PageRenderQueue();
    PageRenderQueue(const PageRenderQueue&) = delete;
    PageRenderQueue& operator=(const PageRenderQueue&) = delete;

    // Page `index` (from 0) drawn and encoded, waiting for it; absent when the document has no such
    // page. Indexes are taken in increasing order, each once. Throws the page's ConversionError.
    std::optional<Bytes> take(int index);

    // The number of threads that draw pages.
    int threads() const;

    Peak peak() const;

    // Waits until no thread can go on before more pages are taken: each waits for room or is done.
    void waitUntilStalled();

    // The number of threads drawing pages for `pageCount` pages when `threads` are allowed and each
    // page takes `pageBytes` of `memoryBudget`: no more than the pages, nor than the pages the budget
    // holds, at least one.
    static int threadsFor(int pageCount, int threads, std::int64_t pageBytes, std::int64_t memoryBudget);

private:
    struct Result {
        std::optional<Bytes> bytes;
        std::exception_ptr error;
    };

    static Result renderPage(PageCanvas& canvas, const PDFDocument& document, int index, const Options& options);
    void work(std::optional<PDFDocument> document);
    // Takes `bytes` of the budget for page `index`, waiting while other pages hold too much of it;
    // false when the queue stops meanwhile.
    bool reserve(int index, std::int64_t bytes);
    void hold(std::int64_t bytes);

    std::filesystem::path file_;
    std::optional<PDFDocument> inlineDocument_;
    std::unique_ptr<PageCanvas> inlineCanvas_;
    Options options_;
    int pageCount_;
    int window_ = 0;  // how many pages past the next one to take may be claimed

    mutable std::mutex lock_;
    std::condition_variable changed_;
    int nextToClaim_ = 0;
    int nextToTake_ = 0;
    std::int64_t held_ = 0;
    int stalled_ = 0;  // threads waiting for room or done
    Peak peak_;
    bool stopping_ = false;
    std::map<int, Result> ready_;
    std::vector<std::thread> threads_;
};

} // namespace ostrel
