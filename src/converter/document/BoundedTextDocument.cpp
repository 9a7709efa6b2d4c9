/*
 * Serves a text document's resources from data: URLs alone and counts the living documents.
 * Pictures go through the shared DocumentPictures, which is asked first and given each newly
 * decoded image; the counters are atomic and shared by all instances.
 */
#include "document/Document.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <atomic>

namespace ostrel {

namespace {

std::atomic<int> aliveCount{0};
std::atomic<int> mostAliveCount{0};

} // namespace

BoundedTextDocument::BoundedTextDocument(std::shared_ptr<DocumentPictures> pictures) : pictures_(std::move(pictures)) {
    const int now = ++aliveCount;
    int most = mostAliveCount.load();
    // A failed exchange reloads `most`, so the loop ends once this count is stored or another
    // thread has stored one at least as high.
    while (now > most && !mostAliveCount.compare_exchange_weak(most, now)) {
    }
}

BoundedTextDocument::~BoundedTextDocument() { --aliveCount; }

int BoundedTextDocument::mostAlive() { return mostAliveCount.load(); }

void BoundedTextDocument::resetMostAlive() { mostAliveCount = aliveCount.load(); }

QVariant BoundedTextDocument::loadResource(int type, const QUrl& name) {
    // Any other scheme gets an empty answer, so nothing is fetched from files or the network here.
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0) return {};
    if (type == QTextDocument::ImageResource) {
        if (const QImage* known = pictures_->find(name)) {
            addResource(type, name, *known);
            return *known;
        }
    }
    // data:[<type>][;base64],<data>
    const QByteArray url = name.toEncoded();
    const qsizetype comma = url.indexOf(',');
    if (comma < 0) return {};
    // Skips the five characters of "data:".
    const QByteArray header = url.mid(5, comma - 5);
    QByteArray data = QByteArray::fromPercentEncoding(url.mid(comma + 1));
    if (header.endsWith(";base64")) data = QByteArray::fromBase64(data);
    if (type == QTextDocument::ImageResource) {
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // The size comes from the header, so the memory is reserved before decoding: 1000 × 500
        // pixels ask for 2,000,000 bytes.
        if (!size.isValid() || !reservePictureBytes(std::int64_t{size.width()} * size.height() * 4)) return {};
        QImage image = reader.read();
        if (image.isNull()) return {};
        // Kept under its name, so that each further use of the picture is this same image: it is
        // decoded and counted once, and the PDF holds it once.
        pictures_->keep(name, image);
        addResource(type, name, image);
        return image;
    }
    if (type == QTextDocument::StyleSheetResource) return QString::fromUtf8(data);
    return {};
}

} // namespace ostrel
