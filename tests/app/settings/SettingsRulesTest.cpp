/*
 * Checks the rules behind the settings window as plain function calls, without building a widget:
 * which rows show, what their texts say, when the history can be cleared and how statistics and
 * retention are worded. Each test feeds in settings or status values and compares the result,
 * where an empty optional means that there is nothing to show or no matching choice.
 */
#include "settings/SettingsRules.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using SettingsRules::showsAccessRow;

// The table holds all eight combinations. The row shows when the permission is missing and at
// least one of pasting directly and the triple key press is on; once granted, it is hidden
// whatever the settings are.
TEST(SettingsRulesTest, TheAccessRowShowsWhileSomethingNeedsTheMissingPermission) {
    struct Case {
        bool pasteDirectly;
        OpenMethod method;
        bool granted;
        bool shown;
    };
    const Case cases[] = {
        {false, OpenMethod::shortcut, false, false}, // nothing needs it
        {true, OpenMethod::shortcut, false, true},
        {false, OpenMethod::tripleCommand, false, true},
        {true, OpenMethod::tripleCommand, false, true},
        {true, OpenMethod::tripleCommand, true, false},
        {false, OpenMethod::tripleCommand, true, false},
        {true, OpenMethod::shortcut, true, false},
        {false, OpenMethod::shortcut, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(showsAccessRow(c.pasteDirectly, c.method, c.granted), c.shown)
            << c.pasteDirectly << " " << rawValue(c.method) << " " << c.granted;
    }
}

// The text does not depend on whether access was granted, since that is not an argument;
// showsAccessRow decides that part. With neither feature on there is no text at all, not an empty
// one.
TEST(SettingsRulesTest, TheAccessRowNamesOnlyWhatNeedsThePermission) {
    using SettingsRules::accessText;
    EXPECT_EQ(accessText(true, OpenMethod::tripleCommand),
              "Pressing Ctrl three times and pasting for you need input access. Until then, open the history from the "
              "tray and paste with Ctrl+V yourself.");
    EXPECT_EQ(accessText(false, OpenMethod::tripleCommand),
              "Pressing Ctrl three times needs input access. Until then, open the history from the tray.");
    EXPECT_EQ(accessText(true, OpenMethod::shortcut),
              "Pasting for you needs input access. Until then, paste with Ctrl+V yourself.");
    EXPECT_EQ(accessText(false, OpenMethod::shortcut), std::nullopt);
}

TEST(SettingsRulesTest, RowsThatFollowOneSetting) {
    EXPECT_TRUE(SettingsRules::showsShortcutRow(OpenMethod::shortcut));
    EXPECT_FALSE(SettingsRules::showsShortcutRow(OpenMethod::tripleCommand));
    EXPECT_TRUE(SettingsRules::showsFolderRow(ConverterSaveLocation::folder));
    EXPECT_FALSE(SettingsRules::showsFolderRow(ConverterSaveLocation::nextToOriginal));

    // Passes only when no text is returned; an optional holding an empty string would count as
    // true.
    EXPECT_FALSE(SettingsRules::clipboardAccessText(ClipboardAccess::alwaysAllow));
    EXPECT_EQ(SettingsRules::clipboardAccessText(ClipboardAccess::alwaysDeny),
              "Your desktop is blocking Ostrel from reading the clipboard. Set Ostrel to \u201CAlways Allow\u201D in the "
              "desktop's privacy settings.");
    const std::string asking = "To stop your desktop asking each time, set Ostrel to \u201CAlways Allow\u201D in the "
                               "desktop's privacy settings.";
    EXPECT_EQ(SettingsRules::clipboardAccessText(ClipboardAccess::ask), asking);
    EXPECT_EQ(SettingsRules::clipboardAccessText(ClipboardAccess::byDefault), asking);
}

// The three numbers are entries, bytes and pinned entries. Clearing needs more entries than pinned
// ones: 3 with 3 pinned leaves nothing to delete, 4 with 3 pinned leaves one.
TEST(SettingsRulesTest, ClearingNeedsAnEntryThatIsNotPinned) {
    EXPECT_FALSE(SettingsRules::canClear({0, 0, 0}));
    EXPECT_FALSE(SettingsRules::canClear({3, 900, 3}));
    EXPECT_TRUE(SettingsRules::canClear({1, 10, 0}));
    EXPECT_TRUE(SettingsRules::canClear({4, 900, 3}));
}

TEST(SettingsRulesTest, TheSavedText) {
    const icu::Locale us("en_US");
    // Units are decimal, and the digits after the point grow with them: 2,048 bytes reads "2 kB",
    // 45,200,000 "45.2 MB" and 3,100,000,000 "3.10 GB". The pinned part is left out at zero, and
    // only a count of one takes the singular.
    const std::vector<std::pair<StoreStats, std::string>> cases{
        {{1, 512, 0}, "1 item \u00B7 512 bytes"},
        {{0, 0, 0}, "0 items \u00B7 0 bytes"},
        {{2, 2'048, 1}, "2 items (1 pinned) \u00B7 2 kB"},
        {{1'204, 45'200'000, 3}, "1,204 items (3 pinned) \u00B7 45.2 MB"},
        {{25'000, 3'100'000'000, 1'500}, "25,000 items (1500 pinned) \u00B7 3.10 GB"},
    };
    for (const auto& [stats, text] : cases) EXPECT_EQ(SettingsRules::savedText(stats, us), text);
    // The item count follows the locale's grouping; the pinned count never has any.
    EXPECT_EQ(SettingsRules::savedText({12'345, 1'000, 2'000}, icu::Locale("de_DE")).substr(0, 27),
              "12.345 items (2000 pinned) ");
}

TEST(SettingsRulesTest, RetentionChoices) {
    EXPECT_EQ(SettingsRules::retentionTitle(1), "1 day");
    EXPECT_EQ(SettingsRules::retentionTitle(7), "1 week");
    EXPECT_EQ(SettingsRules::retentionTitle(14), "2 weeks");
    EXPECT_EQ(SettingsRules::retentionTitle(30), "30 days");
    // An index of 0 is a real choice, so "no match" has to be an empty optional rather than 0.
    EXPECT_EQ(SettingsRules::retentionIndex(1), 0);
    EXPECT_EQ(SettingsRules::retentionIndex(7), 1);
    EXPECT_EQ(SettingsRules::retentionIndex(14), 2);
    EXPECT_EQ(SettingsRules::retentionIndex(30), 3);
    EXPECT_FALSE(SettingsRules::retentionIndex(3)) << "a stored value off the list matches no choice";
    EXPECT_FALSE(SettingsRules::retentionIndex(45));
    EXPECT_EQ(SettingsRules::tripleCommandTitle(), "Ctrl three times");
}

} // namespace
} // namespace ostrel
