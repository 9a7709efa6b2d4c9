#pragma once

#include <QTextDocument>

namespace ostrel {

// A text document that never loads anything: images, style sheets and other resources that its
// HTML names stay missing, whether they point at files, Qt resources or the network. Used for HTML
// that other applications put on the clipboard.
class OfflineTextDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace ostrel
