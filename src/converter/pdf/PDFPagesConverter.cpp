#include "pdf/PDFPagesConverter.h"

#include "output/OutputWriter.h"
#include "pdf/PDFDocument.h"
#include "pdf/PageRenderQueue.h"
#include "vocabulary/ConversionError.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace ostrel {

namespace {

// A PDF of the selection that opened in the first phase.
struct OpenedPDF {
    const InputFile* file;
    PDFDocument document;
};

int digitCount(int value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// The folder made for a document's pages, removed again when the run leaves it without a page: a
// cancelled or failed document leaves no empty folder behind.
class PageFolder {
public:
    PageFolder(std::filesystem::path path, bool made) : path_(std::move(path)), made_(made) {}
    PageFolder(const PageFolder&) = delete;
    PageFolder& operator=(const PageFolder&) = delete;
    ~PageFolder() {
        // rmdir removes only an empty folder, so nothing that arrived in it meanwhile is lost.
        if (made_ && !holdsPages_) ::rmdir(path_.c_str());
    }

    const std::filesystem::path& path() const { return path_; }
    void holdsPages() { holdsPages_ = true; }

private:
    std::filesystem::path path_;
    bool made_;
    bool holdsPages_ = false;
};

} // namespace

const InputKindSet& PDFPagesConverter::accepts() const {
    static const InputKindSet kinds{InputKind::pdf};
    return kinds;
}

std::vector<ConversionOffer> PDFPagesConverter::offers(const std::vector<InputFile>&, std::stop_token) const {
    return {ConversionOffer(Conversion::pdfPages(ImageFormat::png), OfferGroup::pagesTo, "PNG"),
            ConversionOffer(Conversion::pdfPages(ImageFormat::jpeg), OfferGroup::pagesTo, "JPG")};
}

bool PDFPagesConverter::handles(const Conversion& conversion) const {
    return conversion.caseOf() == Conversion::Case::pdfPages;
}

OutputName PDFPagesConverter::pageFileName(const std::string& baseName, int number, int pageCount) {
    if (pageCount == 1) return baseName;
    std::string digits = std::to_string(number);
    const int width = std::max(2, digitCount(pageCount));
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return OutputName(baseName, " " + digits);
}

int PDFPagesConverter::defaultThreads() {
    // The processors this process may run on, which a container or `taskset` may make fewer than the
    // machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int available = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                              ? CPU_COUNT(&allowed)
                              : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(available, 1, 16);
}

ConversionOutcome PDFPagesConverter::run(const Conversion& conversion, const std::vector<InputFile>& files,
                                         const ConversionSettings& settings, const ProgressCallback& progress,
                                         std::stop_token stop) const {
    ConversionOutcome outcome;
    const auto format = conversion.imageFormat();
    if (conversion.caseOf() != Conversion::Case::pdfPages || !format) return outcome;
    const auto report = [&progress](double done, int total) {
        if (progress) progress(done, total);
    };

    // Opening every PDF first gives the number of pages of the whole run.
    std::vector<OpenedPDF> opened;
    for (const InputFile& file : files) {
        try {
            PDFDocument document = PDFDocument::open(file.url);
            if (document.pageCount() < 1) throw ConversionError::emptyPDF();
            opened.push_back({&file, std::move(document)});
        } catch (...) {
            outcome.fail(file, std::current_exception());
        }
    }
    int total = 0;
    for (const OpenedPDF& pdf : opened) total += pdf.document.pageCount();
    int done = 0;
    report(0, total);

    const OutputWriter writer(*calls_);
    const PageRenderQueue::Options options{*format, value(settings.quality), scale, threads_};
    for (OpenedPDF& pdf : opened) {
        const InputFile& file = *pdf.file;
        const int pageCount = pdf.document.pageCount();
        try {
            const std::filesystem::path folder = OutputWriter::directory(file.url, settings.destination);
            const bool ownFolder = pageCount > 1;
            PageFolder target(ownFolder ? writer.makeFolder(file.baseName(), folder) : folder, ownFolder);
            if (stop.stop_requested()) {
                outcome.cancelled = true;
                return outcome;
            }
            PageRenderQueue pages(file.url, std::move(pdf.document), options);
            bool pageMissing = false;
            for (int number = 1; number <= pageCount; ++number) {
                const std::optional<Bytes> bytes = pages.take(number - 1);
                if (bytes) {
                    const OutputName name = pageFileName(file.baseName(), number, pageCount);
                    outcome.saved.push_back(writer.write(*bytes, name, fileExtension(*format), target.path()));
                    target.holdsPages();
                    report(++done, total);
                } else {
                    pageMissing = true;
                }
                if (number < pageCount && stop.stop_requested()) {
                    outcome.cancelled = true;
                    return outcome;
                }
            }
            // A page the document counts but cannot give (its page tree is broken or loops) is left
            // out, and the PDF is said to be damaged rather than ending without a word.
            if (pageMissing) throw ConversionError::damagedPDF();
        } catch (...) {
            outcome.fail(file, std::current_exception());
        }
    }
    return outcome;
}

} // namespace ostrel
