/*
 * Builds the welcome window's sentences from the user's choices and from whether input access is
 * granted. The choices are first copied out of the preferences into a plain value, and the text
 * functions take that value, not the preferences. Small tests on the two choices that use input
 * access pick the subject, the verb form and the closing words, so that a sentence agrees with
 * what is switched on.
 */
#include "welcome/WelcomeTexts.h"

#include "keys/KeyText.h"
#include "settings/Preferences.h"

namespace ostrel {

WelcomeChoices WelcomeChoices::of(const Preferences& preferences) {
    WelcomeChoices choices;
    choices.tripleCtrl = preferences.openMethod() == OpenMethod::tripleCommand;
    // Kept as display text; with no active shortcut the field stays absent, and the texts name
    // none.
    if (const auto shortcut = preferences.activeShortcut()) choices.shortcut = shortcut->display();
    choices.pasteDirectly = preferences.pasteDirectly();
    return choices;
}

namespace WelcomeTexts {
namespace {

std::string ctrl() { return KeyText::modifiers(KeyModifiers::command()); }
std::string pasteKeys() { return KeyText::combo(KeyModifiers::command(), "V"); }

// What of the user's choices uses input access, as the subject of a sentence; absent when nothing does.
std::optional<std::string> users(const WelcomeChoices& choices) {
    // The case with both must be tested first, as either single test would also match it and name
    // only half.
    if (choices.tripleCtrl && choices.pasteDirectly) return "Pressing " + ctrl() + " three times and pasting for you";
    if (choices.tripleCtrl) return "Pressing " + ctrl() + " three times";
    if (choices.pasteDirectly) return std::string("Pasting for you");
    return std::nullopt;
}

bool both(const WelcomeChoices& choices) { return choices.tripleCtrl && choices.pasteDirectly; }

} // namespace

std::string trayDetail() { return "Click the Ostrel icon in the tray. There is no taskbar entry."; }

std::string historyDetail(const WelcomeChoices& choices, bool accessGranted) {
    // Starts with a space and ends the sentence, so it can follow any of the openings below.
    const std::string purpose = " to see what you copied and paste it again.";
    if (choices.tripleCtrl) {
        if (accessGranted) return "Press " + ctrl() + " three times" + purpose;
        // The gesture needs access, so without it the tray icon is named instead, even if a
        // shortcut is recorded.
        return "Open it from the Ostrel icon" + purpose + " Pressing " + ctrl() + " three times needs input access.";
    }
    if (choices.shortcut) return "Press " + *choices.shortcut + purpose;
    return "Open it from the Ostrel icon, or record a shortcut for it in the settings," + purpose;
}

std::string memoryDetail() { return "See what is holding memory, and quit or relaunch it."; }

std::string converterDetail() {
    return "Click the Ostrel icon, then drop images, PDFs, video or sound on its panel to convert.";
}

std::string accessText(WelcomeFlow::Step step, const WelcomeChoices& choices) {
    const auto subject = users(choices);
    if (!subject) {
        // Nothing uses access here, so the sentence names both possible uses in the conditional.
        const std::string would = step == WelcomeFlow::Step::granted ? " would use it" : " would need it";
        return "Pressing " + ctrl() + " three times and pasting for you" + would + "; both are off in the settings.";
    }
    // The wording follows the number of uses: pasting alone gives "Pasting for you uses it" and
    // "switch it off", while both choices give "both use it" and "switch them off".
    if (step == WelcomeFlow::Step::granted) {
        return *subject + (both(choices) ? " both use it" : " uses it") + ". Your X11 session gives it; you can switch " +
               (both(choices) ? "them" : "it") + " off in the settings at any time.";
    }
    // Explaining and waiting share this text.
    return *subject + (both(choices) ? " both need it" : " needs it") +
           ". It comes with an X11 session whose X server has XTEST and XInput 2.2, which this one lacks.";
}

std::string watchesText(const WelcomeChoices& choices) {
    const std::string watches = "watches keys like " + ctrl();
    const std::string notices = "notices that you typed or clicked (never what)";
    const std::string presses = "presses " + pasteKeys() + " for you";
    const std::string nothingLeaves = " Nothing leaves this computer.";
    if (choices.tripleCtrl && !choices.pasteDirectly) return "Ostrel " + watches + " and " + notices + "." + nothingLeaves;
    if (!choices.tripleCtrl && choices.pasteDirectly) return "Ostrel " + presses + " in the window you were in." + nothingLeaves;
    // Reached with both choices on or both off, since the returns above took the cases with just
    // one on. Both off gets the same list behind "With them on".
    const std::string all = watches + ", " + notices + ", and " + presses + ".";
    if (!choices.tripleCtrl) return "With them on, Ostrel " + all + nothingLeaves;
    return "Ostrel " + all + nothingLeaves;
}

std::string stateText(WelcomeFlow::Step step, const WelcomeChoices& choices) {
    switch (step) {
    case WelcomeFlow::Step::explaining: return "Not now is fine: Ostrel still works from its tray icon.";
    case WelcomeFlow::Step::waiting: return "Waiting for input access\u2026 Open Settings shows how to get it.";
    // Leaves the switch because the granted text depends on the choices as well.
    case WelcomeFlow::Step::granted: break;
    }
    if (choices.tripleCtrl) return "Input access is on. Press " + ctrl() + " three times to try it.";
    if (choices.shortcut) return "Input access is on. Press " + *choices.shortcut + " to try it.";
    return "Input access is on. Open Clipboard History from the tray icon to try it.";
}

} // namespace WelcomeTexts
} // namespace ostrel
