#pragma once

#include "clipboard/Pasteboard.h"
#include "clipboard/X11SelectionReader.h"

#include <QObject>

class QClipboard;

namespace ostrel {

// The X11 CLIPBOARD selection (never PRIMARY) as a pasteboard. The change count grows with every
// change of the clipboard's owner that Qt reports; content of other applications is read through a
// private connection with time and size limits (X11SelectionReader), content this process wrote is read
// back from its own QMimeData. Writing publishes one QMimeData built by X11TypeTable.
class X11Pasteboard final : public QObject, public Pasteboard {
    Q_OBJECT

public:
    // The clipboard must be the application's (QGuiApplication::clipboard()) on the xcb platform.
    explicit X11Pasteboard(QClipboard* clipboard, X11SelectionReader::Limits limits = {}, QObject* parent = nullptr);

    std::int64_t changeCount() const override { return changeCount_; }
    std::vector<std::unique_ptr<PasteboardItem>> items() override;
    void clearAndWrite(const std::vector<ClipPasteboardItem>& items) override;

private:
    QClipboard* clipboard_;
    X11SelectionReader reader_;
    std::int64_t changeCount_ = 0;
};

} // namespace ostrel
