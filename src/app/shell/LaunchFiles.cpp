/*
 * Picks the files out of a launch's arguments and gives each as a URI, in the order given.
 * launchFileURIs decides which arguments are files and asURI converts them; nothing is checked for
 * existence here.
 */
#include "shell/LaunchFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace ostrel {

namespace {

bool looksLikeURI(const QString& argument) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return argument.startsWith(QStringLiteral("file:")) || scheme.match(argument).hasMatch();
}

QString asURI(const QString& argument, const QString& currentFolder) {
    if (looksLikeURI(argument)) return argument;
    const QString path = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(argument));
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

QStringList launchFileURIs(const QStringList& arguments, const QString& currentFolder) {
    QStringList uris;
    bool onlyFiles = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!onlyFiles && argument == QStringLiteral("--")) {
            onlyFiles = true;
            continue;
        }
        if (!onlyFiles && argument.startsWith(u'-') && argument.size() >= 2) {
            // A setting pair takes the next argument as its value; other options are not files.
            if (argument[1] != u'-') ++i;
            // For "-retentionDays 14 a.wav" i goes from 1 to 2 above and to 3 in the loop header,
            // so 14 is not read as a file.
            continue;
        }
        // An empty argument would otherwise resolve to the current folder itself.
        if (!argument.isEmpty()) uris.append(asURI(argument, currentFolder));
    }
    return uris;
}

} // namespace ostrel
