/*
 * Stands in for the layout's image handler and sorts pictures at drawing time: one with passed-on
 * data is drawn between the device's begin and end calls, the rest go to the handler it replaced.
 */
#include "document/PictureHandler.h"

#include "document/Document.h"
#include "document/PictureInsertingDevice.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextFormat>

namespace ostrel {

// The layout's handler is fetched before this one is registered; afterwards the lookup would
// return this object, and the forwarding would call itself.
PictureHandler::PictureHandler(QAbstractTextDocumentLayout& layout, PictureInsertingDevice& device)
    : layout_(layout), device_(device), standard_(layout.handlerForObject(QTextFormat::ImageObject)),
      standardObject_(dynamic_cast<QObject*>(standard_)) {
    layout_.registerHandler(QTextFormat::ImageObject, this);
}

PictureHandler::~PictureHandler() {
    // The QPointer is null if the former handler has been destroyed meanwhile, and then nothing is
    // put back.
    if (standardObject_) layout_.registerHandler(QTextFormat::ImageObject, standardObject_);
}

QSizeF PictureHandler::intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) {
    return standard_ ? standard_->intrinsicSize(document, position, format) : QSizeF();
}

void PictureHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                                const QTextFormat& format) {
    const auto* bounded = dynamic_cast<const BoundedTextDocument*>(document);
    const QImage image =
        document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())).value<QImage>();
    const PassedPicture* passed = bounded != nullptr ? bounded->pictures().passedFor(image) : nullptr;
    if (passed == nullptr) {
        if (standard_) standard_->drawObject(painter, rect, document, position, format);
        return;
    }
    // The device holds back what the painter writes between these two calls, so nothing else may
    // be drawn there.
    device_.beginPicture(*passed);
    painter->drawImage(rect, image);
    device_.endPicture();
}

} // namespace ostrel
