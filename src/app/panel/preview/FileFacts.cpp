#include "panel/preview/FileFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ostrel::preview {

FileFacts FileFacts::of(const URL& url) {
    FileFacts facts;
    facts.path = QFile::decodeName(QByteArray::fromStdString(url.path()));
    facts.name = QFile::decodeName(QByteArray::fromStdString(url.lastPathComponent()));
    facts.folder = QFileInfo(QDir::cleanPath(facts.path)).path();
    facts.exists = !facts.path.isEmpty() && QFileInfo::exists(facts.path);
    return facts;
}

QString FileFacts::whereText() const { return exists ? folder : QStringLiteral("Moved or deleted"); }

} // namespace ostrel::preview
