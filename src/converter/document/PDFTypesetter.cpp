#include "document/PDFTypesetter.h"

#include "document/Document.h"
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

#include <cmath>
#include <vector>

namespace ostrel::PDFTypesetter {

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
            const QTextFragment piece = fragment.fragment();
            if (!piece.isValid() || !piece.charFormat().isImageFormat()) continue;
            QTextImageFormat format = piece.charFormat().toImageFormat();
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
            resizes.push_back({piece.position(), piece.length(), format});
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
    const double end = pageHeight * maxPages;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        throwIfCancelled(stop);
        if (it.currentFrame() != nullptr) continue;
        const QRectF bounds = layout->blockBoundingRect(it.currentBlock());
        if (bounds.top() >= end) throw ConversionError::documentTooLong();
    }
    throwIfCancelled(stop);
}

} // namespace

Bytes typeset(QTextDocument& document, const PageLayout& layout, const QString& title, int maxPages,
              std::stop_token stop) {
    const auto failed = [] { return ConversionError::encodingFailed("PDF"); };
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Ostrel"));
        writer.setResolution(resolution);
        const QPageSize paper(QSizeF(layout.paperWidth, layout.paperHeight), QPageSize::Point, QString(),
                              QPageSize::ExactMatch);
        if (!writer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF()))) throw failed();
        if (pagesByBreaks(document) > maxPages) throw ConversionError::documentTooLong();

        // The margins are the page's; the document itself adds none.
        const QSizeF textArea(layout.textWidth(), layout.textHeight());
        document.setDocumentMargin(0);
        document.setUseDesignMetrics(true);
        QTextOption option = document.defaultTextOption();
        option.setTabStopDistance(tabStopDistance);
        document.setDefaultTextOption(option);
        fitPictures(document, textArea * formatUnitsPerPoint);
        const PaintDeviceScope device(document, &writer);
        document.setPageSize(textArea);
        layOutInSteps(document, textArea.height(), maxPages, stop);

        const int pages = document.pageCount();
        const QSizeF size = document.size();
        if (auto* offline = dynamic_cast<BoundedTextDocument*>(&document); offline && offline->overLimits()) {
            throw ConversionError::unreadableDocument();
        }
        // Every page the layout made is drawn; one past the cap fails, and so does a layout that lost
        // count.
        if (pages > maxPages) throw ConversionError::documentTooLong();
        if (pages < 1 || !std::isfinite(size.height()) || size.height() > pages * textArea.height() + 1 ||
            !laidOutInOrder(document, size.height())) {
            throw failed();
        }

        QPainter painter;
        if (!painter.begin(&writer)) throw failed();
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        for (int page = 0; page < pages; ++page) {
            throwIfCancelled(stop);
            if (page > 0 && !writer.newPage()) throw failed();
            const QRectF slice(0, page * textArea.height(), textArea.width(), textArea.height());
            painter.save();
            painter.translate(layout.left, layout.top);
            painter.setClipRect(QRectF(QPointF(0, 0), textArea));
            painter.translate(0, -slice.top());
            // Only what lies within the page is drawn, so no text is drawn twice, once hidden.
            context.clip = slice.adjusted(0, boundaryInset, 0, -boundaryInset);
            document.documentLayout()->draw(&painter, context);
            painter.restore();
        }
        if (!painter.end()) throw failed();
    }
    return Bytes(pdf.begin(), pdf.end());
}

} // namespace ostrel::PDFTypesetter
