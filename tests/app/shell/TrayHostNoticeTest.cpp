// What the program says when no tray shows its icon: where the history and the converter are, for
// the open trigger the preferences set.
#include "shell/TrayHostNotice.h"

#include "FakeNotifier.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The body is a fixed opening, a sentence for the trigger and the converter's hint. The full text
// is compared, so the spaces between the parts count too.
TEST(TrayHostNoticeTest, TheNoticeNamesTheTriggerTheConverterAndTheSecondLaunch) {
    const QString converter = QStringLiteral(
        "To convert files, run \u201Costrel FILE\u201D or open them with Ostrel in the file manager; run "
        "\u201Costrel\u201D again for its panel.");
    // The command modifier is shown to the user as Ctrl, so this shortcut reads Ctrl+Shift+V.
    const Shortcut ctrlShiftV{9, Shortcut::command | Shortcut::shift, "V"};
    const struct {
        const char* what;
        OpenMethod method;
        std::optional<Shortcut> shortcut;
        QString trigger;
    } cases[] = {
        {"three taps of Ctrl", OpenMethod::tripleCommand, std::nullopt,
         "Press Ctrl three times to open the clipboard history. "},
        {"the recorded shortcut", OpenMethod::shortcut, ctrlShiftV, "Press Ctrl+Shift+V to open the clipboard history. "},
        {"no shortcut recorded: only the panel", OpenMethod::shortcut, std::nullopt, ""},
    };
    // Fresh preferences for each case keep one trigger from reaching the next. With the shortcut
    // method and no shortcut, the trigger sentence drops out and the hint follows the opening
    // directly.
    for (const auto& c : cases) {
        MemorySettingsStore settings;
        Preferences preferences(settings, "/tmp");
        preferences.setOpenMethod(c.method);
        preferences.setShortcut(c.shortcut);
        EXPECT_EQ(TrayHostNotice::body(preferences),
                  QStringLiteral("No system tray was found for its icon. ") + c.trigger + converter)
            << c.what;
    }

    // The second half sends the notice: exactly one must be shown, with the summary first and the
    // body for the same preferences second.
    MemorySettingsStore settings;
    Preferences preferences(settings, "/tmp");
    FakeNotifier notifier;
    TrayHostNotice::tell(notifier, preferences);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, TrayHostNotice::summary());
    EXPECT_EQ(notifier.shown[0].second, TrayHostNotice::body(preferences));
}

} // namespace
} // namespace ostrel
