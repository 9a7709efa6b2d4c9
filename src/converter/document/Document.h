#pragma once

#include "document/DocumentPictures.h"
#include "document/PageLayout.h"

#include <QTextDocument>

#include <cstdint>
#include <memory>

namespace ostrel {

// The text of a document read in chunks, one at a time: each chunk is a text document that is laid
// out, drawn and let go of after the chunk before it, continuing where that one ended.
class TextChunks {
public:
    virtual ~TextChunks() = default;

    // The next chunk; null after the last. Throws as the reader of the document does.
    virtual std::unique_ptr<QTextDocument> next() = 0;
};

// A document as a reader made it: its text with character and paragraph formats, lists, tables and
// pictures, and the pages it asks to be typeset on. The text is read at once (`text`) or in chunks
// (`chunks`).
struct Document {
    std::unique_ptr<QTextDocument> text;
    PageLayout layout;
    std::unique_ptr<TextChunks> chunks{};

    // The text chunk by chunk: `text` first, then each of `chunks`; null after the last.
    std::unique_ptr<QTextDocument> nextChunk();
};

// How much one document may hold, so that no file can take the machine's memory or time.
namespace DocumentLimits {

// The largest plain-text or HTML file read.
inline constexpr std::size_t textFileBytes = 16u << 20;
// Paragraphs and line breaks of one document together.
inline constexpr int lines = 1'000'000;
// Bytes of decoded pictures of one document together.
inline constexpr std::int64_t pictureBytes = std::int64_t{1} << 30;
// Tables within tables, and other nesting of a Word document.
inline constexpr int depth = 32;
// Tables within tables of any document: the layout lays out what a table holds about twice over to
// find its columns' widths, so each level of tables doubles the time the content inside takes. An
// HTML document's tables past this depth are laid out as plain blocks; a Word document's fail.
inline constexpr int tableDepth = 8;
// Elements within elements of an HTML document: the HTML reader takes time that grows with the
// square of the depth, and the layout's stack with the depth.
inline constexpr int htmlDepth = 256;
// Columns and cells of one table.
inline constexpr int tableColumns = 64;
inline constexpr int tableCells = 100'000;

} // namespace DocumentLimits

// A text document that never loads anything from outside: no files, no network. Pictures and style
// sheets written into the document itself as data: URLs are the only resources it resolves beyond
// those a reader adds. Its pictures are those of `pictures`, which the chunks of one document share:
// a picture that would pass their budget is left out and the document marked as over its limits.
class BoundedTextDocument final : public QTextDocument {
public:
    explicit BoundedTextDocument(
        std::shared_ptr<DocumentPictures> pictures = std::make_shared<DocumentPictures>(DocumentLimits::pictureBytes));
    ~BoundedTextDocument() override;

    // The most of these documents that existed at once since resetMostAlive: a document read in
    // chunks is held one chunk at a time.
    static int mostAlive();
    static void resetMostAlive();

    // Takes `bytes` of the picture budget; false (and the document marked) when they do not fit.
    bool reservePictureBytes(std::int64_t bytes) { return pictures_->reserve(bytes); }

    // True once a picture was left out for the budget.
    bool overLimits() const { return pictures_->overLimits(); }

    // The pictures of the document this one is a chunk of.
    DocumentPictures& pictures() const { return *pictures_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::shared_ptr<DocumentPictures> pictures_;
};

} // namespace ostrel
