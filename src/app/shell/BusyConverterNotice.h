#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace ostrel {

class Notifier;

// Said when files sent to the program (a launch with files, Open With, the bus) come while the
// converter is busy with others and are not taken: which files, and that they can be sent again once
// the conversion under way has finished. The sender may be a file manager that shows no error, so it
// is said in a desktop notification too.
namespace BusyConverterNotice {

QString summary();
// Names up to three of the files by their names (as isolatedName, text/BidiIsolation.h, shows them),
// and how many more there are.
QString body(const QList<QUrl>& files);

// Logs it, and shows it as a desktop notification.
void tell(Notifier& notifier, const QList<QUrl>& files);

} // namespace BusyConverterNotice
} // namespace ostrel
