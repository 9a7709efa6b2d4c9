#pragma once

#include "base/Bytes.h"
#include "document/Document.h"
#include "text/HTMLText.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace ostrel {

// An HTML document read in chunks of about `chunkBytes` of its source each, so that the reader and
// the layout never hold more than one chunk: the source is cut before paragraphs, headings, lists
// and other blocks of the body's flow, never within a table, a list or preformatted text, nor right
// before a table.
// Each chunk is read with what precedes the body's content (the head with its style sheets and the
// body's start tag) and with the containers still open where it starts (divisions, block quotes,
// inline formats), opened again without the margin above them or a page break before them, which
// belong to where they first opened. Pictures given as data: URLs are decoded once and kept while a
// later chunk still shows them, within one budget for the document.
class HTMLChunks final : public TextChunks {
public:
    static constexpr std::size_t defaultChunkBytes = 256 << 10;

    // `html`: UTF-8. Throws ConversionError::unreadableDocument when its elements nest deeper than a
    // document's may, which is found before anything is read. Tables within more than
    // DocumentLimits::tableDepth tables are read as plain blocks.
    explicit HTMLChunks(Bytes html, std::size_t chunkBytes = defaultChunkBytes);

    // Throws ConversionError::unreadableDocument once the chunks hold more paragraphs than a
    // document may.
    std::unique_ptr<QTextDocument> next() override;

    // How many chunks the document is read in.
    std::size_t count() const { return outline_.cuts.size() + 1; }

    // How many decoded pictures are kept for the chunks still to come and the last one read.
    qsizetype picturesKept() const { return pictures_->kept(); }

private:
    std::string_view source() const;
    std::string chunkSource(std::size_t index) const;
    void indexPictures();
    bool shownFrom(const QUrl& picture, std::size_t chunk) const;

    Bytes html_;
    HTMLOutline outline_;
    std::size_t next_ = 0;
    int lines_ = 0;
    std::shared_ptr<DocumentPictures> pictures_;
    // The last chunk each data: URL is shown in, by a hash of its last characters.
    std::unordered_map<std::uint64_t, std::size_t> lastShown_;
};

} // namespace ostrel
