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

// Renders and encodes the pages of one PDF ahead of the code that writes them, on up to `threads`
// threads, each with its own copy of the document (poppler documents are not shared between
// threads), and hands them out strictly in page order. Threads start on the next pages only while
// few enough wait to be taken, and pages whose bitmaps together would exceed one picture's worth of
// pixels are drawn one after another, so memory stays bounded whatever the pages' sizes. With one
// thread every page is drawn by `take` itself.
class PageRenderQueue {
public:
    struct Options {
        ImageFormat format = ImageFormat::png;
        double quality = 1.0;  // 0…1, for lossy formats
        double scale = 2.0;    // pixels a point
        int threads = 1;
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

    // The number of threads drawing pages for `pageCount` pages when `threads` are allowed.
    static int threadsFor(int pageCount, int threads);

private:
    struct Result {
        std::optional<Bytes> bytes;
        std::exception_ptr error;
    };

    static Result renderPage(const PDFDocument& document, int index, const Options& options);
    void work(std::optional<PDFDocument> document);
    // Reserves `pixels` of the shared budget, waiting while other pages hold too much of it; false when
    // the queue stops meanwhile.
    bool reserve(std::int64_t pixels);

    std::filesystem::path file_;
    std::optional<PDFDocument> inlineDocument_;
    Options options_;
    int pageCount_;
    int window_ = 0;  // how many pages past the next one to take may be claimed

    std::mutex lock_;
    std::condition_variable changed_;
    int nextToClaim_ = 0;
    int nextToTake_ = 0;
    std::int64_t pixelsInFlight_ = 0;
    bool stopping_ = false;
    std::map<int, Result> ready_;
    std::vector<std::thread> threads_;
};

} // namespace ostrel
