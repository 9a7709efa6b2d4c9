// The welcome window's texts for each step and each set of choices: each must be true for the session
// and the settings at hand.
#include "welcome/WelcomeTexts.h"

#include "settings/MemorySettingsStore.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Step = WelcomeFlow::Step;

// The three fields are whether the history opens by pressing Ctrl three times, the label of the
// shortcut that opens it instead, and whether Ostrel pastes for the user. The label is set only
// where the first field is false.
const WelcomeChoices gestureAndPaste{true, std::nullopt, true};
const WelcomeChoices gestureOnly{true, std::nullopt, false};
const WelcomeChoices hotKeyAndPaste{false, "Ctrl+Alt+V", true};
const WelcomeChoices hotKeyOnly{false, "Ctrl+Alt+V", false};
// A shortcut is the chosen way to open the history, but none is recorded. The texts then have
// neither a gesture nor a key to name and must send the user to the tray icon.
const WelcomeChoices noHotKeyYet{false, std::nullopt, true};

// One Preferences object is changed step by step, so each expectation rests on all the calls above
// it and the steps cannot be reordered. The first one pins what an empty store gives: the gesture,
// no label, and pasting on.
TEST(WelcomeTextsTest, TheChoicesComeFromTheSettings) {
    MemorySettingsStore store;
    Preferences preferences(store, "/tmp");
    EXPECT_EQ(WelcomeChoices::of(preferences), gestureAndPaste);
    // The command and option modifiers become Ctrl and Alt in the label, so this shortcut must
    // read "Ctrl+Alt+V" once it counts.
    preferences.setShortcut(Shortcut{9, Shortcut::command | Shortcut::option, "V"});
    EXPECT_EQ(WelcomeChoices::of(preferences), gestureAndPaste) << "a stored shortcut counts only when it opens the history";
    preferences.setOpenMethod(OpenMethod::shortcut);
    EXPECT_EQ(WelcomeChoices::of(preferences), hotKeyAndPaste);
    preferences.setPasteDirectly(false);
    EXPECT_EQ(WelcomeChoices::of(preferences), hotKeyOnly);
    preferences.setShortcut(std::nullopt);
    // Pasting was switched off two steps earlier and stays off, which is why this is not
    // noHotKeyYet. The extra parentheses keep the commas inside the braces from being taken as
    // separators of macro arguments.
    EXPECT_EQ(WelcomeChoices::of(preferences), (WelcomeChoices{false, std::nullopt, false}));
}

// Input access matters here only to the gesture. Without it gestureAndPaste falls back to the icon
// and says why, while hotKeyOnly promises its shortcut even with granted false. With no shortcut
// recorded the text offers the icon or recording one, although access is granted.
TEST(WelcomeTextsTest, TheHistoryRowSaysHowItOpensNow) {
    const struct {
        WelcomeChoices choices;
        bool granted;
        const char* text;
    } cases[] = {
        {gestureAndPaste, true, "Press Ctrl three times to see what you copied and paste it again."},
        {gestureAndPaste, false,
         "Open it from the Ostrel icon to see what you copied and paste it again. Pressing Ctrl three times needs "
         "input access."},
        {hotKeyAndPaste, true, "Press Ctrl+Alt+V to see what you copied and paste it again."},
        {hotKeyOnly, false, "Press Ctrl+Alt+V to see what you copied and paste it again."},
        {noHotKeyYet, true,
         "Open it from the Ostrel icon, or record a shortcut for it in the settings, to see what you copied and paste "
         "it again."},
    };
    for (const auto& c : cases) EXPECT_EQ(WelcomeTexts::historyDetail(c.choices, c.granted), c.text);
}

// The choices pick the subject and its grammar: two features "use it" and can be switched off as
// "them", one "uses it" and is "it". The step picks between what the session gives and what it
// lacks. With both features off the step no longer matters, so the two hotKeyOnly cases expect the
// same conditional wording.
TEST(WelcomeTextsTest, ThePermissionRowNamesWhatUsesItAndWhereItComesFrom) {
    const struct {
        Step step;
        WelcomeChoices choices;
        const char* access;
        const char* watches;
    } cases[] = {
        {Step::granted, gestureAndPaste,
         "Pressing Ctrl three times and pasting for you both use it. Your X11 session gives it; you can switch them "
         "off in the settings at any time.",
         "Ostrel watches keys like Ctrl, notices that you typed or clicked (never what), and presses Ctrl+V for you. "
         "Nothing leaves this computer."},
        {Step::explaining, gestureAndPaste,
         "Pressing Ctrl three times and pasting for you both need it. It comes with an X11 session whose X server has "
         "XTEST and XInput 2.2, which this one lacks.",
         "Ostrel watches keys like Ctrl, notices that you typed or clicked (never what), and presses Ctrl+V for you. "
         "Nothing leaves this computer."},
        {Step::waiting, gestureOnly,
         "Pressing Ctrl three times needs it. It comes with an X11 session whose X server has XTEST and XInput 2.2, "
         "which this one lacks.",
         "Ostrel watches keys like Ctrl and notices that you typed or clicked (never what). Nothing leaves this "
         "computer."},
        {Step::granted, hotKeyAndPaste,
         "Pasting for you uses it. Your X11 session gives it; you can switch it off in the settings at any time.",
         "Ostrel presses Ctrl+V for you in the window you were in. Nothing leaves this computer."},
        {Step::explaining, hotKeyOnly,
         "Pressing Ctrl three times and pasting for you would need it; both are off in the settings.",
         "With them on, Ostrel watches keys like Ctrl, notices that you typed or clicked (never what), and presses "
         "Ctrl+V for you. Nothing leaves this computer."},
        {Step::granted, hotKeyOnly, "Pressing Ctrl three times and pasting for you would use it; both are off in the settings.",
         "With them on, Ostrel watches keys like Ctrl, notices that you typed or clicked (never what), and presses "
         "Ctrl+V for you. Nothing leaves this computer."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WelcomeTexts::accessText(c.step, c.choices), c.access);
        // watchesText takes no step: what Ostrel does with the keys depends on the choices alone.
        // That is why both granted and explaining expect one text for gestureAndPaste.
        EXPECT_EQ(WelcomeTexts::watchesText(c.choices), c.watches);
    }
}

// Once access is granted, the line must suggest something that works with the current choices: the
// gesture, the recorded shortcut, or the tray menu when there is no shortcut. Before that it
// speaks of access instead of a way to open the history.
TEST(WelcomeTextsTest, TheStateLineTriesWhatOpensTheHistoryNow) {
    const struct {
        Step step;
        WelcomeChoices choices;
        const char* text;
    } cases[] = {
        {Step::explaining, gestureAndPaste, "Not now is fine: Ostrel still works from its tray icon."},
        {Step::waiting, gestureAndPaste, "Waiting for input access\u2026 Open Settings shows how to get it."},
        {Step::granted, gestureAndPaste, "Input access is on. Press Ctrl three times to try it."},
        {Step::granted, hotKeyAndPaste, "Input access is on. Press Ctrl+Alt+V to try it."},
        {Step::granted, noHotKeyYet, "Input access is on. Open Clipboard History from the tray icon to try it."},
    };
    for (const auto& c : cases) EXPECT_EQ(WelcomeTexts::stateText(c.step, c.choices), c.text);
}

// Collects the texts over five sets of choices and three steps: 5 x 3 x 3 from the inner loop, 5
// from watchesText and 3 fixed ones, 53 in all. A new text function has to be added here by hand,
// or its wording goes unchecked.
TEST(WelcomeTextsTest, NoTextNamesTheIconsDrawingOrASettingThatDoesNotExist) {
    std::vector<std::string> texts{WelcomeTexts::trayDetail(), WelcomeTexts::memoryDetail(), WelcomeTexts::converterDetail()};
    for (const WelcomeChoices& choices : {gestureAndPaste, gestureOnly, hotKeyAndPaste, hotKeyOnly, noHotKeyYet}) {
        for (const Step step : {Step::explaining, Step::waiting, Step::granted}) {
            // historyDetail knows only granted or not, so explaining and waiting add the same text
            // twice, which does no harm.
            texts.push_back(WelcomeTexts::historyDetail(choices, step == Step::granted));
            texts.push_back(WelcomeTexts::accessText(step, choices));
            texts.push_back(WelcomeTexts::stateText(step, choices));
        }
        texts.push_back(WelcomeTexts::watchesText(choices));
    }
    for (const std::string& text : texts) {
        // The search is by case-sensitive substring. "Mac" does not match inside "macOS", so both
        // are listed.
        for (const char* wrong : {"drovel", "desktop's settings", "System Settings", "macOS", "Mac", "Dock", "menu bar",
                                  "stern words", "\u2318"}) {
            EXPECT_EQ(text.find(wrong), std::string::npos) << text;
        }
    }
}

} // namespace
} // namespace ostrel
