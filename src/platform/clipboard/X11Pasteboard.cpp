#include "clipboard/X11Pasteboard.h"

#include "clipboard/MimeDataSource.h"
#include "clipboard/SelectionItems.h"
#include "clipboard/X11TypeTable.h"
#include "clip/CaptureRules.h"

#include <QClipboard>
#include <QMimeData>

namespace ostrel {

X11Pasteboard::X11Pasteboard(QClipboard* clipboard, X11SelectionReader::Limits limits, QObject* parent)
    : QObject(parent), clipboard_(clipboard), reader_(limits) {
    connect(clipboard_, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) ++changeCount_;
    });
}

std::vector<std::unique_ptr<PasteboardItem>> X11Pasteboard::items() {
    std::shared_ptr<SelectionSource> source;
    if (clipboard_->ownsClipboard()) {
        source = std::make_shared<MimeDataSource>(clipboard_->mimeData(QClipboard::Clipboard));
    } else {
        source = reader_.current();
    }
    // The list of files is read whole to split it into items; it is held to the limit of one
    // representation like everything else.
    return selectionItems(std::move(source), defaultMaxRepresentationBytes);
}

void X11Pasteboard::clearAndWrite(const std::vector<ClipPasteboardItem>& items) {
    const std::int64_t before = changeCount_;
    const auto formats = X11TypeTable::formatsForWriting(items);
    if (formats.empty()) {
        clipboard_->clear(QClipboard::Clipboard);
    } else {
        auto* mime = new QMimeData;
        for (const auto& format : formats) {
            mime->setData(QString::fromStdString(format.name),
                          QByteArray(reinterpret_cast<const char*>(format.data.data()),
                                     static_cast<qsizetype>(format.data.size())));
        }
        clipboard_->setMimeData(mime, QClipboard::Clipboard);
    }
    // Qt reports its own writes at once; clearing an already empty clipboard reports nothing.
    if (changeCount_ == before) ++changeCount_;
}

} // namespace ostrel
