#pragma once

#include "document/Document.h"
#include "document/DocxBodyReader.h"
#include "document/DocxPackage.h"
#include "document/DocxStyles.h"
#include "document/XMLChildReader.h"

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace ostrel {

// A Word document read in chunks of about `chunkLines` paragraphs (and line breaks and table rows)
// each, so that the text document and its layout never hold more than one chunk. Nor is the main
// part held whole, as text or as a tree: it is inflated from the package twice, a piece at a time,
// once to check the body and find where it may be cut, and once as it is read. A scan finds the
// elements of the body, and each is parsed on its own. The body is cut before a paragraph of its own, never before a table, nor where a numbered list goes on
// past the cut: a list starts at one in each text document, and numbering cannot start it anywhere
// else.
class DocxChunks final : public TextChunks {
public:
    static constexpr std::size_t defaultChunkLines = 1000;

    // Throws as DocxReader::read does.
    DocxChunks(const std::filesystem::path& file, std::size_t chunkLines, std::stop_token stop);

    // Throws ConversionError::unreadableDocument when the body passes the limits of a document, and
    // CancellationError when `stop` is requested.
    std::unique_ptr<QTextDocument> next() override;

    // The paper and margins of the document's last section.
    const PageLayout& layout() const { return layout_; }

private:
    // The body's elements, read from the main part afresh.
    XMLChildReader body() const;
    void findCuts();

    DocxPackage package_;
    DocxStyles styles_;
    PageLayout layout_;
    std::shared_ptr<DocumentPictures> pictures_;
    std::size_t chunkLines_;
    std::stop_token stop_;
    bool begun_ = false;  // a chunk was read; a body without elements is one empty chunk
    std::optional<DocxBodyReader> reader_;
    std::optional<XMLChildReader> body_;  // while the chunks are read
    std::size_t next_ = 0;         // the index of the body's next element to read
    std::vector<bool> cutBefore_;  // by index: whether a chunk may start there; one for each element
};

} // namespace ostrel
