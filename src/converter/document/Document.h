#pragma once

#include "document/PageLayout.h"

#include <QTextDocument>

#include <cstdint>
#include <memory>

namespace ostrel {

// A document as a reader made it: its text with character and paragraph formats, lists, tables and
// pictures, and the pages it asks to be typeset on.
struct Document {
    std::unique_ptr<QTextDocument> text;
    PageLayout layout;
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
// find its columns' widths, so each level of tables doubles the time the content inside takes.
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
// those a reader adds. Its pictures share one budget of decoded bytes; a picture that would pass it
// is left out and the document marked as over its limits.
class BoundedTextDocument final : public QTextDocument {
public:
    BoundedTextDocument() = default;

    // Takes `bytes` of the picture budget; false (and the document marked) when they do not fit.
    bool reservePictureBytes(std::int64_t bytes);

    // True once a picture was left out for the budget.
    bool overLimits() const { return overLimits_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::int64_t pictureBytesLeft_ = DocumentLimits::pictureBytes;
    bool overLimits_ = false;
};

} // namespace ostrel
