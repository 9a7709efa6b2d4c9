#include "shell/BusyConverterNotice.h"

#include "LogCategories.h"
#include "text/BidiIsolation.h"
#include "xdg/Notifier.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace ostrel::BusyConverterNotice {
namespace {

constexpr qsizetype namedAtMost = 3;

// The file's name as a name from outside is shown: its direction controls written out, and isolated
// from the sentence around it where it needs that.
QString quoted(const QUrl& file) {
    const QString name = file.fileName();
    const QString shown = name.isEmpty() ? file.toDisplayString() : name;
    return QStringLiteral("\u201C%1\u201D").arg(QString::fromStdString(isolatedName(shown.toStdString())));
}

// "“a.wav”", "“a.wav” and “b.wav”", "“a.wav”, “b.wav” and “c.wav”", "“a.wav”, “b.wav”, “c.wav” and 2 more files".
QString names(const QList<QUrl>& files) {
    const qsizetype shown = std::min(files.size(), namedAtMost);
    QStringList parts;
    for (qsizetype i = 0; i < shown; ++i) parts << quoted(files[i]);
    const qsizetype more = files.size() - shown;
    if (more > 0) {
        parts << (more == 1 ? QStringLiteral("1 more file")
                            : QStringLiteral("%1 more files").arg(QLocale().toString(static_cast<qlonglong>(more))));
    }
    if (parts.size() == 1) return parts.front();
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

QString summary() { return QStringLiteral("Ostrel is busy converting other files"); }

QString body(const QList<QUrl>& files) {
    const bool one = files.size() == 1;
    return names(files) + (one ? QStringLiteral(" was not taken. Send it again") : QStringLiteral(" were not taken. Send them again")) +
           QStringLiteral(" when the conversion under way has finished; its progress is in the status panel.");
}

void tell(Notifier& notifier, const QList<QUrl>& files) {
    const QString text = body(files);
    qCInfo(logConvert, "files refused while converting: %s", qPrintable(text));
    notifier.notify(summary(), text);
}

} // namespace ostrel::BusyConverterNotice
