#pragma once

#include <QObject>
#include <QPointer>
#include <QTextObjectInterface>

namespace ostrel {

class PictureInsertingDevice;

// Draws the pictures of a text document in the layout's place while a PDF is typeset: those the
// document passes on as their own JPEG data (DocumentPictures::passOn) through `device` with their
// stand-ins, every other one as the layout's own handler does, which also sizes them all. While it
// lives, the layout draws its pictures with it.
class PictureHandler final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    PictureHandler(QAbstractTextDocumentLayout& layout, PictureInsertingDevice& device);
    ~PictureHandler() override;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    QAbstractTextDocumentLayout& layout_;
    PictureInsertingDevice& device_;
    QTextObjectInterface* standard_;
    QPointer<QObject> standardObject_;
};

} // namespace ostrel
