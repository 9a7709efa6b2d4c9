/*
 * Turns the memory model's values into the words, colours and widths the panel shows. The
 * functions keep no state between calls, and the time now and the locale are passed in. The row
 * texts and the swap line are built on memoryText and ageText, so a change of rounding there shows
 * in all of them.
 */
#include "memory/MemoryTexts.h"

#include "keys/KeyText.h"
#include "locale/DateTimeText.h"
#include "panel/PanelStyle.h"
#include "settings/Preferences.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ostrel::MemoryTexts {

QString memoryText(std::uint64_t bytes, const QLocale& locale) {
    const double value = static_cast<double>(bytes);
    const double gib = std::ldexp(value, -30);
    // The unit is chosen before rounding: one byte less than 1 GiB is still below 1.0 here and
    // reads "1,024 MB" in an English locale, not "1.0 GB".
    if (gib >= 1.0) return locale.toString(gib, 'f', 1) + QStringLiteral(" GB");
    return locale.toString(std::ldexp(value, -20), 'f', 0) + QStringLiteral(" MB");
}

QString ageText(Date since, Date now) {
    const double elapsed = (now - since).count();
    if (elapsed < 3600) {
        // Ages are cut, not rounded: 119 s gives 1 minute and 3,599 s gives 59. A negative age
        // also lands in this branch, and the minimum of 1 covers it as well as anything under a
        // minute.
        const auto minutes = static_cast<long long>(std::trunc(elapsed / 60));
        return QString::number(std::max<long long>(minutes, 1)) + QStringLiteral(" min");
    }
    if (elapsed < 86400) return QString::number(static_cast<long long>(std::trunc(elapsed / 3600))) + QStringLiteral(" h");
    // At least 1 here, because 86,400 s and more get this far; 172,799 s is still "1 day", and
    // 172,800 s is "2 days".
    const auto days = static_cast<long long>(std::trunc(elapsed / 86400));
    if (days == 1) return QStringLiteral("1 day");
    return QString::number(days) + QStringLiteral(" days");
}

QString swapText(const SwapUsage& swap, const QLocale& locale) {
    if (swap.total == 0) return QStringLiteral("None");
    return memoryText(swap.used, locale) + QStringLiteral(" of ") + memoryText(swap.total, locale);
}

double swapFillWidth(std::uint64_t used, std::uint64_t total, double width) {
    if (total == 0) return 0;
    // With a width of 200, 1 of 100 in use gives 2, which is raised to 4. Swap that exists but is
    // unused gets 4 as well.
    return std::max(static_cast<double>(used) / static_cast<double>(total) * width, 4.0);
}

QString pressureText(MemoryPressure pressure) {
    switch (pressure) {
    case MemoryPressure::normal: return QStringLiteral("Pressure normal");
    case MemoryPressure::warning: return QStringLiteral("Pressure high");
    case MemoryPressure::critical: return QStringLiteral("Pressure critical");
    }
    // Reached only by a value outside the three levels. Without a default case, a compiler can
    // warn when a new level is not handled.
    return {};
}

QColor pressureColor(MemoryPressure pressure) {
    switch (pressure) {
    case MemoryPressure::normal: return PanelStyle::green;
    case MemoryPressure::warning: return PanelStyle::orange;
    case MemoryPressure::critical: return PanelStyle::red;
    }
    return PanelStyle::green;
}

namespace {

// A program may be named anything: whatever would break the line is shown as a space.
QString oneLine(const std::string& text) {
    // A run of breaks becomes a single space, so "a\r\nb" reads "a b". Being static, the
    // expression is built once.
    static const QRegularExpression breaks(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}\\x{85}\\x{2028}\\x{2029}]+"));
    return QString::fromStdString(text).replace(breaks, QStringLiteral(" "));
}

} // namespace

QString rowLabel(const MemoryRow& row) { return oneLine(row.usage.detail ? *row.usage.detail : row.usage.name); }

QString rowSubtitle(const MemoryRow& row, Date now, const QLocale& locale) {
    QStringList parts;
    if (!row.app) {
        parts << (row.usage.isAppBundle ? QStringLiteral("Background app") : oneLine(row.usage.name));
    }
    parts << memoryText(row.usage.bytes, locale) + QStringLiteral(" total");
    // The row's own idleSince is tested, not the usage's, so that a faked idle state hides the age
    // too.
    if (row.usage.startedAt && !row.idleSince) parts << QStringLiteral("running ") + ageText(*row.usage.startedAt, now);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString quitVerb(const MemoryRow& row) { return row.app ? QStringLiteral("Quit") : QStringLiteral("Stop"); }

QString question(const QString& verb, const QString& label, const QFontMetrics& metrics, int width) {
    const QString whole = verb + QLatin1Char(' ') + label + QLatin1Char('?');
    if (metrics.horizontalAdvance(whole) <= width) return whole;
    // The verb, the space and the question mark are set aside first: if they take 40 of 200, the
    // label gets 160. A negative remainder is passed on as 0.
    const int room = width - metrics.horizontalAdvance(verb + QStringLiteral(" ?"));
    QString shortened = metrics.elidedText(label, Qt::ElideRight, std::max(room, 0));
    // Too narrow for any of the label: the ellipsis alone still says that something was left out.
    if (shortened.isEmpty()) shortened = QStringLiteral("\u2026");
    return verb + QLatin1Char(' ') + shortened + QLatin1Char('?');
}

QString idleText(Date since, Date now) { return QStringLiteral("Idle ") + ageText(since, now); }

QString idleTooltip(Date since, std::optional<Date> startedAt, Date now, const DateTimeText& formats) {
    QString text = QStringLiteral("No real CPU use since ") + QString::fromStdString(formats.dateAndTime(since)) +
                   QStringLiteral(".");
    // Without a known start the tooltip ends after its first sentence.
    if (startedAt) text += QStringLiteral(" Running ") + ageText(*startedAt, now) + QStringLiteral(".");
    return text;
}

QString historyHint(const Preferences& preferences) {
    if (preferences.openMethod() == OpenMethod::tripleCommand) {
        // The key's symbol is repeated three times, with spaces between, to picture the gesture.
        const QString key = QString::fromStdString(KeyText::modifiers(KeyModifiers::command()));
        return QStringList{key, key, key}.join(QLatin1Char(' '));
    }
    if (const auto shortcut = preferences.activeShortcut()) return QString::fromStdString(shortcut->display());
    return {};
}

} // namespace ostrel::MemoryTexts
