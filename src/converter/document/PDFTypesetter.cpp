#include "document/PDFTypesetter.h"

#include "document/Document.h"
#include "document/PictureHandler.h"
#include "document/TableColumns.h"
#include "vocabulary/CancellationError.h"
#include "vocabulary/ConversionError.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostrel {

namespace {

// Device units a point: the document is laid out in points, which keeps the positions of even the
// longest document within the layout's fixed-point range.
constexpr int resolution = 72;
// Lengths in text formats are pixels of 1/96 inch.
constexpr double formatUnitsPerPoint = 96.0 / 72.0;
// How far inside a page's top and foot its slice of the layout begins and ends, in points: a line
// whose box reaches a fraction of a point past the foot of its page is not drawn again, hidden, on
// the next.
constexpr double boundaryInset = 0.5;
// Tab stops every half inch, in format units.
constexpr double tabStopDistance = 48;

// The height of a page as the layout breaks pages: in its fixed-point units of 1/64 point, rounded
// down. Pages drawn at the height asked for would drift from the layout's by up to 1/64 point each,
// and after some dozens of pages draw lines on the wrong page, hidden outside the text area.
double layoutPageHeight(double height) { return std::floor(height * 64) / 64; }

// Shrinks every picture larger than `area` (format units) to fit it, keeping its proportions.
void fitPictures(QTextDocument& document, QSizeF area) {
    struct Resize {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Resize> resizes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment chunk = fragment.fragment();
            if (!chunk.isValid() || !chunk.charFormat().isImageFormat()) continue;
            QTextImageFormat format = chunk.charFormat().toImageFormat();
            QSizeF size(format.width(), format.height());
            if (size.width() <= 0 || size.height() <= 0) {
                const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
                const QSize natural = resource.value<QImage>().size();
                if (natural.isEmpty()) continue;
                if (size.width() > 0) {
                    size.setHeight(size.width() * natural.height() / natural.width());
                } else if (size.height() > 0) {
                    size.setWidth(size.height() * natural.width() / natural.height());
                } else {
                    size = QSizeF(natural);
                }
            }
            if (size.width() <= area.width() && size.height() <= area.height()) continue;
            const double factor = std::min(area.width() / size.width(), area.height() / size.height());
            format.setWidth(size.width() * factor);
            format.setHeight(size.height() * factor);
            resizes.push_back({chunk.position(), chunk.length(), format});
        }
    }
    QTextCursor cursor(&document);
    for (const Resize& resize : resizes) {
        cursor.setPosition(resize.position);
        cursor.setPosition(resize.position + resize.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(resize.format);
    }
}

// True when the paragraphs of the document's own flow stand one below the other and end within the
// pages: the layout's fixed-point positions did not run over.
bool laidOutInOrder(QTextDocument& document, double height) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    QTextFrame* root = document.rootFrame();
    double previousTop = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextCursor(block).currentFrame() != root) continue;
        const QRectF bounds = layout->blockBoundingRect(block);
        if (!std::isfinite(bounds.top()) || bounds.top() < previousTop - 1 || bounds.bottom() > height + 1) return false;
        previousTop = bounds.top();
    }
    return true;
}

// The document's layout draws on `device` while this lives, and on nothing afterwards: the device is
// gone once typesetting ends, and a later layout of the document must not measure with it.
class PaintDeviceScope {
public:
    PaintDeviceScope(QTextDocument& document, QPaintDevice* device) : layout_(document.documentLayout()) {
        layout_->setPaintDevice(device);
    }
    ~PaintDeviceScope() { layout_->setPaintDevice(nullptr); }
    PaintDeviceScope(const PaintDeviceScope&) = delete;
    PaintDeviceScope& operator=(const PaintDeviceScope&) = delete;

private:
    QAbstractTextDocumentLayout* layout_;
};

// The pages the document's own page breaks make at the least: each paragraph of its main flow but the
// first that starts a page adds one.
int pagesByBreaks(QTextDocument& document) {
    int pages = 1;
    bool first = true;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame() != nullptr) continue;
        if (!first && (it.currentBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
            ++pages;
        }
        first = false;
    }
    return pages;
}

// Lays the document out paragraph by paragraph of its main flow (a table goes in one step), looking at
// `stop` between the steps and stopping once the layout has passed `maxPages` pages of `pageHeight`.
// The text layout lays out lazily, as far as the paragraph asked for.
void layOutInSteps(QTextDocument& document, double pageHeight, int maxPages, const std::stop_token& stop) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const double end = pageHeight * std::max(maxPages, 0);
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        throwIfCancelled(stop);
        if (it.currentFrame() != nullptr) continue;
        const QRectF bounds = layout->blockBoundingRect(it.currentBlock());
        if (bounds.top() >= end) throw ConversionError::documentTooLong();
    }
    throwIfCancelled(stop);
}

// The paragraph of the main flow that the top of a page at `top` (points from the top of the layout)
// breaks, with lines above and below it; invalid when none does. `it` goes through the paragraphs,
// page by page.
QTextBlock brokenAt(QTextFrame::iterator& it, double top) {
    for (; !it.atEnd(); ++it) {
        if (it.currentFrame() != nullptr) continue;
        const QTextBlock block = it.currentBlock();
        const QTextLayout* layout = block.layout();
        const double y = layout->position().y();
        if (y + layout->boundingRect().bottom() <= top) continue;
        if (y >= top || layout->lineCount() == 0 || y + layout->lineAt(0).y() >= top) return {};
        return block;
    }
    return {};
}

// Draws the lines of `block` from `top` to `bottom` (points from the top of the layout), with the
// paragraph's background: those that start there, and a line taller than a page that goes on over
// it. The layout itself would draw from the line before the first, which belongs to the page before:
// that line would be in the PDF twice, once hidden above the text area.
void drawLines(QPainter& painter, const QTextBlock& block, double top, double bottom, double pageHeight) {
    const QTextLayout* layout = block.layout();
    const QPointF position = layout->position();
    if (const QBrush background = block.blockFormat().background(); background.style() != Qt::NoBrush) {
        QRectF area = layout->boundingRect().translated(position);
        area.setTop(std::max(area.top(), top));
        area.setBottom(std::min(area.bottom(), bottom));
        painter.fillRect(area, background);
    }
    painter.setPen(Qt::black);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const double y = position.y() + line.y();
        if (y > bottom) break;
        if (y < top && (line.height() <= pageHeight || y + line.height() <= top)) continue;
        line.draw(&painter, position);
    }
}

} // namespace

PDFTypesetter::PDFTypesetter(QIODevice& output, const PageLayout& layout, const QString& title, int maxPages,
                             std::stop_token stop)
    : layout_(layout), maxPages_(maxPages), stop_(std::move(stop)), output_(output), writer_(&output_) {
    writer_.setTitle(title);
    writer_.setCreator(QStringLiteral("Ostrel"));
    writer_.setResolution(resolution);
    const QPageSize paper(QSizeF(layout.paperWidth, layout.paperHeight), QPageSize::Point, QString(),
                          QPageSize::ExactMatch);
    if (!writer_.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF())) || !painter_.begin(&writer_)) {
        throw ConversionError::encodingFailed("PDF");
    }
}

PDFTypesetter::~PDFTypesetter() {
    if (painter_.isActive()) painter_.end();
}

void PDFTypesetter::continueAfterPreviousChunk(QTextDocument& chunk) const {
    // An empty paragraph as tall as the text of the chunks before on the current page stands first,
    // with the margin below their last paragraph, so that the chunk's first paragraph is placed, and
    // its pages are broken, as they would be in one document.
    QTextCursor cursor(&chunk);
    cursor.insertBlock();
    const QTextBlock lead = chunk.begin();
    if (QTextList* list = lead.textList()) list->remove(lead);
    QTextBlockFormat format;
    // The height in format units; a hair more, since the layout rounds down to 1/64 point.
    format.setLineHeight((end_ + 1.0 / 256) * formatUnitsPerPoint, QTextBlockFormat::FixedHeight);
    format.setBottomMargin(endMargin_);
    QTextCursor(lead).setBlockFormat(format);
}

void PDFTypesetter::add(QTextDocument& chunk) {
    throwIfCancelled(stop_);
    if (started_) continueAfterPreviousChunk(chunk);
    // The chunk's first page is the page the chunk before ended on.
    const int pagesLeft = maxPages_ - page_;
    if (pagesByBreaks(chunk) > pagesLeft) throw ConversionError::documentTooLong();

    // The margins are the page's; the document itself adds none.
    const QSizeF textArea(layout_.textWidth(), layout_.textHeight());
    chunk.setDocumentMargin(0);
    chunk.setUseDesignMetrics(true);
    QTextOption option = chunk.defaultTextOption();
    option.setTabStopDistance(tabStopDistance);
    chunk.setDefaultTextOption(option);
    fitPictures(chunk, textArea * formatUnitsPerPoint);
    const PaintDeviceScope device(chunk, &writer_);
    const PictureHandler pictures(*chunk.documentLayout(), output_);
    chunk.setPageSize(textArea);
    keepColumnsAsWideAsTheirWords(chunk, textArea.width(), writer_);
    const double pageHeight = layoutPageHeight(textArea.height());
    layOutInSteps(chunk, pageHeight, pagesLeft, stop_);

    const QSizeF size = chunk.size();
    const int pages = std::isfinite(size.height()) && size.height() < pageHeight * (pagesLeft + 1)
                          ? std::max(1, static_cast<int>(std::ceil(size.height() / pageHeight)))
                          : pagesLeft + 1;
    if (auto* offline = dynamic_cast<BoundedTextDocument*>(&chunk); offline && offline->overLimits()) {
        throw ConversionError::unreadableDocument();
    }
    // Every page the layout made is drawn; one past the cap fails, and so does a layout that lost
    // count.
    if (pages > pagesLeft) throw ConversionError::documentTooLong();
    if (!laidOutInOrder(chunk, size.height())) throw ConversionError::encodingFailed("PDF");
    draw(chunk, pages, pageHeight);
    started_ = true;
    page_ += pages - 1;
    end_ = std::max(0.0, size.height() - (pages - 1) * pageHeight);
    endMargin_ = chunk.rootFrame()->lastCursorPosition().block().blockFormat().bottomMargin();
}

void PDFTypesetter::draw(QTextDocument& chunk, int pages, double pageHeight) {
    const QSizeF textArea(layout_.textWidth(), layout_.textHeight());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    QTextFrame::iterator paragraphs = chunk.rootFrame()->begin();
    for (int page = 0; page < pages; ++page) {
        throwIfCancelled(stop_);
        if (page > 0 && !writer_.newPage()) throw ConversionError::encodingFailed("PDF");
        const QRectF slice(0, page * pageHeight, textArea.width(), pageHeight);
        painter_.save();
        painter_.translate(layout_.left, layout_.top);
        painter_.setClipRect(QRectF(QPointF(0, 0), textArea));
        painter_.translate(0, -slice.top());
        // Only what lies within the page is drawn, so no text is drawn twice, once hidden: a paragraph
        // the page's top breaks is drawn apart from the rest.
        const double bottom = slice.bottom() - boundaryInset;
        double top = slice.top() + boundaryInset;
        const QTextBlock broken = brokenAt(paragraphs, slice.top());
        if (broken.isValid()) {
            const QTextLayout* layout = broken.layout();
            top = std::max(top, layout->position().y() + layout->boundingRect().bottom() + 1.0 / 64);
        }
        if (bottom > top) {
            context.clip = QRectF(0, top, slice.width(), bottom - top);
            chunk.documentLayout()->draw(&painter_, context);
        }
        if (broken.isValid()) drawLines(painter_, broken, slice.top(), bottom, pageHeight);
        painter_.restore();
        if (output_.failed()) throw ConversionError::encodingFailed("PDF");
    }
}

void PDFTypesetter::finish() {
    output_.beginTail();
    const bool ended = painter_.end();
    output_.endTail();
    if (!ended || output_.failed()) throw ConversionError::encodingFailed("PDF");
}

Bytes PDFTypesetter::typeset(QTextDocument& document, const PageLayout& layout, const QString& title, int maxPages,
                             std::stop_token stop) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        PDFTypesetter typesetter(buffer, layout, title, maxPages, std::move(stop));
        typesetter.add(document);
        typesetter.finish();
    }
    return Bytes(pdf.begin(), pdf.end());
}

} // namespace ostrel
