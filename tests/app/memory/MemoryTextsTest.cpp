// The memory check's formatters and texts, as tables of cases.
#include "memory/MemoryTexts.h"

#include "locale/DateTimeText.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Checks the texts, colors and widths that MemoryTexts builds for the memory view, mostly by
// looping over tables that pair an input with its exact result. The tables put cases on both sides
// of each threshold, since that is where a unit, a plural or a minimum changes. Sizes are
// formatted for a locale passed in and ages are counted to a fixed "now", so those expectations
// depend on neither the clock nor the machine's region. The tests share only the constants below
// and can run in any order.
constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t GiB = 1024 * MiB;
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

// The unit is chosen from the byte count before rounding. One byte under a gibibyte therefore
// stays in megabytes and rounds up to "1,024 MB" instead of turning into "1.0 GB". Megabytes have
// no decimals, so 1.5 MiB reads "2 MB", while gigabytes always carry one.
TEST(MemoryTextsTest, MemoryTextWritesMegabytesBelowAGibibyteAndGigabytesFromIt) {
    const struct {
        std::uint64_t bytes;
        QLocale locale;
        const char* text;
    } cases[] = {
        {0, usEnglish, "0 MB"},
        {MiB, usEnglish, "1 MB"},
        {MiB + MiB / 2, usEnglish, "2 MB"},
        {GiB - 1, usEnglish, "1,024 MB"},
        {GiB, usEnglish, "1.0 GB"},
        {GiB + GiB / 2, usEnglish, "1.5 GB"},
        {1536 * GiB, usEnglish, "1,536.0 GB"},
        {GiB + GiB / 2, QLocale(QLocale::German, QLocale::Germany), "1,5 GB"},
        {GiB - 1, QLocale(QLocale::German, QLocale::Germany), "1.024 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryTexts::memoryText(c.bytes, c.locale).toStdString(), c.text) << c.bytes;
    }
}

// Ages are cut down to whole units, never rounded up: 3,599 s is 59 min and 86,399 s is 23 h.
// Anything under two minutes reads "1 min", and so does a start that lies 10 s in the future. Days
// are the largest unit, hence "400 days".
TEST(MemoryTextsTest, AgeTextCountsMinutesHoursAndDays) {
    const Date now = dateFromSeconds(1'700'000'000);
    const struct {
        double secondsAgo;
        const char* text;
    } cases[] = {
        {0, "1 min"},     {59, "1 min"},      {60, "1 min"},      {119, "1 min"},     {120, "2 min"},
        {3599, "59 min"}, {3600, "1 h"},      {86399, "23 h"},    {86400, "1 day"},   {2 * 86400, "2 days"},
        {2 * 86400 - 1, "1 day"}, {400 * 86400, "400 days"}, {-10, "1 min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryTexts::ageText(now - Seconds(c.secondsAgo), now).toStdString(), c.text) << c.secondsAgo;
    }
}

// A total of zero means there is no swap, whatever the used figure says, and gives "None" and an
// empty bar. Otherwise the fill is used / total * width with a floor of 4: one byte of a gibibyte
// would be far below a pixel and is raised to 4, while half of it gives 150 of 300.
TEST(MemoryTextsTest, SwapTextAndTheBarsFill) {
    EXPECT_EQ(MemoryTexts::swapText({0, 0}, usEnglish).toStdString(), "None");
    EXPECT_EQ(MemoryTexts::swapText({512 * MiB, 2 * GiB}, usEnglish).toStdString(), "512 MB of 2.0 GB");

    const struct {
        std::uint64_t used, total;
        double width, fill;
    } cases[] = {
        {0, 0, 300, 0},        // no swap: the track alone
        {5 * GiB, 0, 300, 0},  // no swap even with a figure in use
        {0, GiB, 300, 4},      // none in use still shows a sliver
        {1, GiB, 300, 4},
        {GiB / 2, GiB, 300, 150},
        {GiB, GiB, 300, 300},
        {2 * GiB, GiB, 300, 600}, // not bounded above
    };
    for (const auto& c : cases) {
        // Compares with a tolerance of a few units in the last place, as the width comes out of a
        // floating-point division.
        EXPECT_DOUBLE_EQ(MemoryTexts::swapFillWidth(c.used, c.total, c.width), c.fill) << c.used << " of " << c.total;
    }
}

TEST(MemoryTextsTest, PressureWords) {
    EXPECT_EQ(MemoryTexts::pressureText(MemoryPressure::normal).toStdString(), "Pressure normal");
    EXPECT_EQ(MemoryTexts::pressureText(MemoryPressure::warning).toStdString(), "Pressure high");
    EXPECT_EQ(MemoryTexts::pressureText(MemoryPressure::critical).toStdString(), "Pressure critical");
    // Only neighboring levels are compared, and no color value is spelled out, so the palette can
    // change as long as each step stays visible.
    EXPECT_NE(MemoryTexts::pressureColor(MemoryPressure::normal), MemoryTexts::pressureColor(MemoryPressure::warning));
    EXPECT_NE(MemoryTexts::pressureColor(MemoryPressure::warning), MemoryTexts::pressureColor(MemoryPressure::critical));
}

TEST(MemoryTextsTest, TheRowsLabelSubtitleAndVerb) {
    const Date now = dateFromSeconds(1'700'000'000);
    const AppBundle editor{"org.example.Editor", "Editor", "/usr/share/applications/org.example.Editor.desktop"};
    const RunningApplication running{editor, {{10, now}}};
    // Builds a row from the few properties that decide its texts. Being an app bundle and having a
    // running application are separate switches, because a bundle without the latter is worded as
    // a background app.
    auto row = [&](std::string name, std::optional<std::string> detail, bool isAppBundle, bool withApp,
                   std::optional<double> hoursAgo, bool idle) {
        MemoryRow result;
        result.usage.key = isAppBundle ? editor.path : "pid:30";
        result.usage.name = std::move(name);
        result.usage.detail = std::move(detail);
        result.usage.isAppBundle = isAppBundle;
        // 1,536 MiB is 1.5 GiB, the "1.5 GB total" found in every expected subtitle.
        result.usage.bytes = 1536 * MiB;
        if (!isAppBundle) result.usage.pid = 30;
        // Without a start time the subtitle has no "running" part. Half an hour becomes 1,800 s
        // and reads "30 min".
        if (hoursAgo) result.usage.startedAt = now - Seconds(*hoursAgo * 3600);
        if (withApp) result.app = running;
        if (idle) result.idleSince = now - Seconds(7200);
        return result;
    };
    // A detail takes over as the label and pushes the program's name to the front of the subtitle;
    // without one, a process shows its name in both places. "Quit" appears only for the row with a
    // running application, and the others get "Stop".
    const struct {
        MemoryRow row;
        const char* label;
        const char* subtitle;
        const char* verb;
    } cases[] = {
        {row("Editor", {}, true, true, 3, false), "Editor", "1.5 GB total \u00B7 running 3 h", "Quit"},
        {row("Editor", {}, true, false, {}, false), "Editor", "Background app \u00B7 1.5 GB total", "Stop"},
        {row("python3", "site (manage.py)", false, false, 0.5, false), "site (manage.py)",
         "python3 \u00B7 1.5 GB total \u00B7 running 30 min", "Stop"},
        {row("indexer", {}, false, false, {}, false), "indexer", "indexer \u00B7 1.5 GB total", "Stop"},
        // A program named across lines is still shown on one.
        {row("two\nlines\u2028three", {}, false, false, {}, false), "two lines three", "two lines three \u00B7 1.5 GB total", "Stop"},
        // An idle row shows the badge instead of its age.
        {row("indexer", {}, false, false, 26, true), "indexer", "indexer \u00B7 1.5 GB total", "Stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtitle);
        EXPECT_EQ(MemoryTexts::rowLabel(c.row).toStdString(), c.label);
        EXPECT_EQ(MemoryTexts::rowSubtitle(c.row, now, usEnglish).toStdString(), c.subtitle);
        EXPECT_EQ(MemoryTexts::quitVerb(c.row).toStdString(), c.verb);
    }
}

TEST(MemoryTextsTest, AQuestionTooWideShortensItsLabelWithAnEllipsisAndKeepsTheVerbAndTheQuestionMark) {
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QString label = QStringLiteral("Memory Hoarder of Unusual Size");
    const QString whole = QStringLiteral("Relaunch ") + label + QStringLiteral("?");
    // The widths are measured with the font in use, because its glyphs differ between machines. A
    // text exactly as wide as the room given must stay whole.
    const int fits = metrics.horizontalAdvance(whole);
    EXPECT_EQ(MemoryTexts::question(QStringLiteral("Relaunch"), label, metrics, fits), whole);
    // From one pixel too few, through half the room and room for about one letter of the label,
    // down to a width that cannot hold even the verb.
    for (const int width : {fits - 1, fits / 2, metrics.horizontalAdvance(QStringLiteral("Relaunch M\u2026?")), 20}) {
        const QString shown = MemoryTexts::question(QStringLiteral("Relaunch"), label, metrics, width);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Relaunch ")));
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026?")));
        EXPECT_LT(shown.size(), whole.size());
        // The width is a promise only while the verb, the ellipsis and the question mark fit.
        // Below that the text may run over, since those parts are never given up.
        if (width > metrics.horizontalAdvance(QStringLiteral("Relaunch \u2026?"))) {
            EXPECT_LE(metrics.horizontalAdvance(shown), width);
        }
    }
}

TEST(MemoryTextsTest, TheIdleBadgeAndItsTooltip) {
    const DateTimeText formats("en_US", "UTC");
    const Date since = dateFromSeconds(1'733'745'600); // 9 Dec 2024, 12:00 UTC
    // Three hours and 59 seconds, so that the leftover seconds must be dropped for "Idle 3 h".
    const Date now = since + Seconds(3 * 3600 + 59);
    EXPECT_EQ(MemoryTexts::idleText(since, now).toStdString(), "Idle 3 h");
    // The expected date comes from the same formatter the tooltip is given, so these lines pin the
    // sentence around it and not the date's format. The check for the year makes sure that it is a
    // real date.
    const std::string date = formats.dateAndTime(since);
    EXPECT_EQ(MemoryTexts::idleTooltip(since, {}, now, formats).toStdString(), "No real CPU use since " + date + ".");
    // The running time counts from the start to now, not to the beginning of the idle time: 2
    // days, 3 h and 59 s, cut to "2 days".
    EXPECT_EQ(MemoryTexts::idleTooltip(since, since - Seconds(2 * 86400), now, formats).toStdString(),
              "No real CPU use since " + date + ". Running 2 days.");
    EXPECT_NE(date.find("2024"), std::string::npos) << date;
}

TEST(MemoryTextsTest, TheHistoryHintFollowsTheOpenMethod) {
    MemorySettingsStore store;
    Preferences preferences(store, "/tmp");
    preferences.setOpenMethod(OpenMethod::tripleCommand);
    EXPECT_EQ(MemoryTexts::historyHint(preferences).toStdString(), "Ctrl Ctrl Ctrl");
    preferences.setOpenMethod(OpenMethod::shortcut);
    // With the shortcut method chosen but no shortcut set there is nothing to press, so the hint
    // is empty.
    preferences.setShortcut(std::nullopt);
    EXPECT_EQ(MemoryTexts::historyHint(preferences).toStdString(), "");
    const Shortcut shortcut{9, Shortcut::command | Shortcut::shift, "V"};
    preferences.setShortcut(shortcut);
    EXPECT_EQ(MemoryTexts::historyHint(preferences).toStdString(), shortcut.display());
    // The line before would also hold if the hint and display() were wrong in the same way; the
    // literal text rules that out.
    EXPECT_EQ(shortcut.display(), "Ctrl+Shift+V");
}

} // namespace
} // namespace ostrel
