#include "pdf/PDFPagesConverter.h"

#include "output/OutputWriter.h"
#include "output/StagedFolder.h"
#include "pdf/PDFDocument.h"
#include "pdf/PageRenderQueue.h"
#include "vocabulary/CancellationError.h"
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
            if (stop.stop_requested()) {
                outcome.cancelled = true;
                return outcome;
            }
            PageRenderQueue pages(file.url, std::move(pdf.document), options);
            if (pageCount == 1) {
                const std::optional<Bytes> bytes = pages.take(0);
                if (!bytes) throw ConversionError::damagedPDF();
                outcome.saved.push_back(writer.write(*bytes, pageFileName(file.baseName(), 1, 1), fileExtension(*format), folder));
                report(++done, total);
                continue;
            }
            // The pages of a longer document go into a folder of their own, which shows only once the
            // document is done: a document that is cancelled, or whose process ends, leaves no pages
            // that the run does not report. A cancellation removes the pages at once.
            StagedFolder target(folder, *calls_);
            const std::stop_callback dropPages(stop, [&target] { target.discard(); });
            std::vector<std::string> written;
            bool pageMissing = false;
            // A page that cannot be drawn ends the document; the pages before it are kept.
            std::exception_ptr pageFailure;
            for (int number = 1; number <= pageCount; ++number) {
                std::optional<Bytes> bytes;
                try {
                    bytes = pages.take(number - 1);
                } catch (const CancellationError&) {
                    throw;
                } catch (...) {
                    pageFailure = std::current_exception();
                    break;
                }
                if (bytes) {
                    written.push_back(target.write(*bytes, pageFileName(file.baseName(), number, pageCount),
                                                   fileExtension(*format)));
                    report(++done, total);
                } else {
                    pageMissing = true;
                }
                if (number < pageCount && stop.stop_requested()) {
                    outcome.cancelled = true;
                    return outcome;
                }
            }
            if (!written.empty()) {
                const std::filesystem::path published = target.publish(file.baseName());
                for (const std::string& name : written) outcome.saved.push_back(published / name);
            }
            if (pageFailure) std::rethrow_exception(pageFailure);
            // A page the document counts but cannot give (its page tree is broken or loops) is left
            // out, and the PDF is said to be damaged rather than ending without a word.
            if (pageMissing) throw ConversionError::damagedPDF();
        } catch (const CancellationError&) {
            outcome.cancelled = true;
            return outcome;
        } catch (...) {
            outcome.fail(file, std::current_exception());
        }
    }
    return outcome;
}

} // namespace ostrel
