/*
 * Turns a file URL into the strings and flags the file views show, asking the file system once
 * through the probe.
 */
#include "panel/preview/FileFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ostrel::preview {

FileFacts::Presence FileFacts::look(const QString& path) {
    const QFileInfo info(path);
    return {info.exists(), info.isDir()};
}

FileFacts FileFacts::of(const URL& url, const Probe& probe) {
    FileFacts facts;
    facts.path = QFile::decodeName(QByteArray::fromStdString(url.path()));
    facts.name = QFile::decodeName(QByteArray::fromStdString(url.lastPathComponent()));
    // Cleaning drops a trailing slash: "/a/b/" becomes "/a/b", whose folder is "/a"; uncleaned it
    // would give "/a/b".
    facts.folder = QFileInfo(QDir::cleanPath(facts.path)).path();
    // An empty path is never probed and counts as missing.
    if (!facts.path.isEmpty()) {
        const Presence presence = probe(facts.path);
        facts.exists = presence.exists;
        facts.isFolder = presence.exists && presence.isFolder;
    }
    return facts;
}

QString FileFacts::whereText() const { return exists ? folder : QStringLiteral("Moved or deleted"); }

} // namespace ostrel::preview
