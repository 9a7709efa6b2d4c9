/*
 * Turns failures into log lines and desktop notifications. A failed save is first sorted into a
 * kind, from the SQLite code and, where that does not decide, the system's error number. The kind
 * picks both the text and the time that due() compares with, so a notice about a full disk does
 * not hold back one about a read-only folder. Where a notice can be held back, the log line is
 * written before that check, so the log also has the repeats.
 */
#include "notices/FailureNotices.h"

#include "LogCategories.h"
#include "scheduling/Scheduler.h"

#include <QLocale>

#include <cerrno>

namespace ostrel {

namespace {

// SQLite's primary result codes (the low byte of an extended code).
constexpr int sqliteReadOnly = 8;
constexpr int sqliteIOError = 10;
constexpr int sqliteFull = 13;
constexpr int sqliteCantOpen = 14;

} // namespace

FailureNotices::FailureNotices(Notifier& notifier, Scheduler& scheduler, std::filesystem::path dataFolder)
    : notifier_(notifier), scheduler_(scheduler), dataFolder_(std::move(dataFolder)) {}

FailureNotices::Kind FailureNotices::kindOf(const StoreError& error) {
    if (error.sqliteCode) {
        // Extended codes are reduced to their primary code first: 778 & 0xff = 10, an I/O error.
        switch (*error.sqliteCode & 0xff) {
        case sqliteFull: return Kind::diskFull;
        case sqliteReadOnly:
        case sqliteCantOpen: return Kind::readOnly;
        // An I/O error does not tell the cause, so the system code decides: with ENOSPC it becomes
        // diskFull, without a system code otherSave.
        case sqliteIOError: break;
        // Any other SQLite code settles the kind here, without a look at the system code.
        default: return Kind::otherSave;
        }
    }
    if (error.systemCode) {
        switch (*error.systemCode) {
        case ENOSPC:
        case EDQUOT: return Kind::diskFull;
        case EROFS:
        case EACCES:
        case EPERM:
        case ENOENT: return Kind::readOnly;
        default: break;
        }
    }
    return Kind::otherSave;
}

bool FailureNotices::due(std::optional<Date>& last, std::chrono::hours quiet) {
    const Date now = scheduler_.now();
    // A wall clock set back counts as time passed, so no notice is held back for long.
    if (last && now >= *last && now - *last < quiet) return false;
    // Noted only when the notice is due, so held back repeats do not lengthen the quiet time: with
    // one hour, failures at 10:00, 10:30 and 11:00 are told at 10:00 and 11:00.
    last = now;
    return true;
}

void FailureNotices::saveFailed(const StoreError& error) {
    qCWarning(logStore, "a copy could not be saved: %s", error.description.c_str());
    const Kind kind = kindOf(error);
    // A kind not seen before gets an empty time from the map, which due() takes as never notified.
    if (!due(lastNotified_[kind], quietPeriod)) return;

    QString body;
    switch (kind) {
    case Kind::diskFull: body = QStringLiteral("The disk is full. New copies are not kept until there is space again."); break;
    case Kind::readOnly:
        body = QStringLiteral("The history in %1 cannot be written to. New copies are not kept.")
                   .arg(QString::fromStdString(dataFolder_.string()));
        break;
    case Kind::otherSave: body = QString::fromStdString(error.description); break;
    }
    notifier_.notify(QStringLiteral("Ostrel could not save a copy"), body);
}

void FailureNotices::contentMissing(const std::string& title) {
    qCWarning(logPaste, "the content of \"%s\" is no longer available", title.c_str());
    notifier_.notify(QStringLiteral("This item is no longer available"),
                     QStringLiteral("The content of \u201C%1\u201D is gone from the history's files, so it was not pasted.")
                         .arg(QString::fromStdString(title)));
}

void FailureNotices::cachePurgeFailed(const std::string& problem) {
    notifier_.notify(QStringLiteral("Ostrel could not free cached memory"), QString::fromStdString(problem));
}

void FailureNotices::pinnedEntriesFillHistory(std::int64_t pinnedBytes, std::int64_t limit) {
    const QString pinned = QLocale::system().formattedDataSize(pinnedBytes, 1);
    const QString room = QLocale::system().formattedDataSize(limit, 1);
    qCWarning(logStore, "the pinned entries take %s, more than the history's %s: every other entry is removed at "
              "each upkeep", qPrintable(pinned), qPrintable(room));
    // This has its own time, apart from those of failed saves, so neither notice delays the other.
    if (!due(pinnedNotified_, pinnedQuietPeriod)) return;
    notifier_.notify(QStringLiteral("Pinned entries fill the history"),
                     QStringLiteral("Your pinned entries take %1, more than the %2 the history keeps, so new copies "
                                    "are not kept: they are removed within the hour. Unpin entries you no longer "
                                    "need to make room.")
                         .arg(pinned, room));
}

} // namespace ostrel
