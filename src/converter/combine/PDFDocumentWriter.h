#pragma once

#include "combine/PDFPageImage.h"
#include "combine/PageSize.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// Writes a PDF as its pages come, one picture per page filling the page: a JPEG as a DCT stream
// carrying the file's own bytes, pixels as a compressed stream with a soft mask for their alpha. A
// picture's colour profile becomes its ICC-based colour space when it fits the picture's samples.
// The document information holds a title and the creator. Each page goes to the sink as it is added,
// so the writer holds nothing of the pages before; the page tree and the cross-reference table follow
// at the end. Failures to make the document throw encodingFailed("PDF"); what the sink throws is
// thrown on as it is.
class PDFDocumentWriter {
public:
    // Takes the document's bytes piece by piece, in order.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;

    PDFDocumentWriter(Sink sink, const std::string& title, const std::string& creator);

    // Appends a page of `size` showing `image` over the whole page. A picture whose sizes or data do
    // not agree is refused before anything of it is written, and adds no page.
    void addPage(PDFPageImage image, PageSize size);

    int pageCount() const { return static_cast<int>(pages_.size()); }

    // Writes the page tree and what ends the document; a document without pages fails. The writer is
    // spent afterwards.
    void finish();

private:
    int newObject();
    void write(std::string_view text);
    void write(std::span<const std::uint8_t> bytes);
    // Starts object `number` at the present place.
    void begin(int number);
    // Object `number`, a stream of `bytes` whose dictionary holds `entries` besides its length.
    void stream(int number, const std::string& entries, std::span<const std::uint8_t> bytes);
    std::string colourSpace(int components, const Bytes& profile);

    Sink sink_;
    std::uint64_t written_ = 0;
    std::vector<std::uint64_t> offsets_;  // of each object, by number less one
    std::vector<int> pages_;              // the page objects' numbers
    int catalogue_ = 0;
    int pageTree_ = 0;
    int information_ = 0;
    bool finished_ = false;
};

} // namespace ostrel
