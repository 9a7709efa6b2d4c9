#pragma once

#include "base/Date.h"
#include "memory/MemoryPressure.h"
#include "memory/MemoryRow.h"
#include "memory/SwapUsage.h"

#include <QColor>
#include <QFontMetrics>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

class DateTimeText;
class Preferences;

// The texts and colours of the memory check, as pure functions of what they show, the locale and the
// time now.
namespace MemoryTexts {

// A byte count: from 1 GiB on, in GB with one fraction digit ("1.5 GB"), else in whole MB
// ("1,024 MB"), in the locale's digits and separators. Units are multiples of 1024.
QString memoryText(std::uint64_t bytes, const QLocale& locale = QLocale());

// How long ago `since` was: "1 min" up to "59 min", "1 h" up to "23 h", then "1 day", "2 days", …
// A date in the future reads "1 min".
QString ageText(Date since, Date now);

// "None" without swap, else "512 MB of 2.0 GB".
QString swapText(const SwapUsage& swap, const QLocale& locale = QLocale());

// The width of the swap bar's fill within `width`: none without swap, else its share of the width,
// at least 4 (and not bounded above).
double swapFillWidth(std::uint64_t used, std::uint64_t total, double width);

// The pressure badge's word and the colour of the badge and of the swap bar.
QString pressureText(MemoryPressure pressure);
QColor pressureColor(MemoryPressure pressure);

// The row's title and the object of its questions: a process's command-line label, else the name, on
// one line.
QString rowLabel(const MemoryRow& row);

// "Background app" or the process name when no application runs, the total memory, and the age
// when the row is not idle, joined with " · ".
QString rowSubtitle(const MemoryRow& row, Date now, const QLocale& locale = QLocale());

// "Quit" for a running application, "Stop" for anything else.
QString quitVerb(const MemoryRow& row);

// A row's confirmation, "Relaunch Memory Hoarder?", within `width` as `metrics` measure it: the label
// is shortened at its end with "…" when the whole does not fit, the verb and the question mark stay.
QString question(const QString& verb, const QString& label, const QFontMetrics& metrics, int width);

// The idle badge's text and tooltip.
QString idleText(Date since, Date now);
QString idleTooltip(Date since, std::optional<Date> startedAt, Date now, const DateTimeText& formats);

// The hint of the history's command row: the open gesture or the shortcut; empty when the shortcut
// method has no shortcut stored.
QString historyHint(const Preferences& preferences);

} // namespace MemoryTexts
} // namespace ostrel
