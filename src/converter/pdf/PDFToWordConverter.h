#pragma once

#include "base/Bytes.h"
#include "output/FileSystemCalls.h"
#include "registry/FileConverter.h"

#include <filesystem>
#include <stop_token>

namespace ostrel {

// Takes the text out of each selected PDF, with the character attributes poppler reports, and saves
// it as a Word document beside it (or in the chosen folder). Layout and pictures do not come over.
class PDFToWordConverter final : public FileConverter {
public:
    explicit PDFToWordConverter(const FileSystemCalls& calls = FileSystemCalls::system()) : calls_(&calls) {}

    const InputKindSet& accepts() const override;
    std::vector<ConversionOffer> offers(const std::vector<InputFile>& files, std::stop_token stop) const override;
    bool handles(const Conversion& conversion) const override;
    ConversionOutcome run(const Conversion& conversion, const std::vector<InputFile>& files,
                          const ConversionSettings& settings, const ProgressCallback& progress,
                          std::stop_token stop) const override;

    // The bytes of the Word document holding the text of the PDF at `file`. Throws what the text
    // extraction throws (cancellation included) and ConversionError::encodingFailed("Word").
    static Bytes word(const std::filesystem::path& file, std::stop_token stop = {});

private:
    const FileSystemCalls* calls_;
};

} // namespace ostrel
