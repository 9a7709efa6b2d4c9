#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

// The files a launch names, as URIs for the converter ("ostrel %U" from a file manager's Open With, or
// paths typed in a terminal): every argument after the program's name that is not a "-Key value"
// setting pair, and everything after "--". A URI ("scheme://…" or "file:…") stays as it is, for the
// receiver to judge; anything else is a path, made absolute against `currentFolder`.
QStringList launchFileURIs(const QStringList& arguments, const QString& currentFolder);

} // namespace ostrel
