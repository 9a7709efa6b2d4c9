#pragma once

#include "output/FileSystemCalls.h"
#include "output/OutputName.h"
#include "registry/FileConverter.h"

#include <string>

namespace ostrel {

// Turns every page of every selected PDF into a PNG or JPEG picture drawn at twice the page's size in
// points over white. A one-page PDF gives one picture named after it; a longer one gives a new
// folder named after it with one numbered picture per page ("report 01.png" …). All PDFs are opened
// first, so progress counts pages over the whole run. Pages may be drawn on several threads; they
// are still written, counted and cancelled one after another in page order.
class PDFPagesConverter final : public FileConverter {
public:
    // Pixels a point of the rendered pages.
    static constexpr double scale = 2.0;

    // `threads`: how many threads may draw the pages of one PDF at once (1 draws on the run's own
    // thread).
    explicit PDFPagesConverter(int threads = defaultThreads(), const FileSystemCalls& calls = FileSystemCalls::system())
        : threads_(threads), calls_(&calls) {}

    const InputKindSet& accepts() const override;
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const override;
    bool handles(const Conversion& conversion) const override;
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override;

    // The name of page `number` (from 1) of a document of `pageCount` pages: the base name alone for
    // one page, else the base name followed by a space and the number with leading zeros to the digit
    // count of the page count, at least two digits, which a shortened name keeps.
    static OutputName pageFileName(const std::string& baseName, int number, int pageCount);

    // The processors this process may run on (its affinity), at most 16.
    static int defaultThreads();

private:
    int threads_;
    const FileSystemCalls* calls_;
};

} // namespace ostrel
