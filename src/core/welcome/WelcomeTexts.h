#pragma once

#include "welcome/WelcomeFlow.h"

#include <optional>
#include <string>

namespace ostrel {

class Preferences;

// What the user has chosen that the welcome window speaks of: how the history opens, with which
// shortcut, and whether the chosen entry is pasted for them.
struct WelcomeChoices {
    bool tripleCtrl = true;               // the history opens by pressing Ctrl three times
    std::optional<std::string> shortcut;  // else by this shortcut, when one is recorded
    bool pasteDirectly = true;

    static WelcomeChoices of(const Preferences& preferences);
    bool operator==(const WelcomeChoices&) const = default;
};

// The welcome window's texts, each true for the session (whether it gives input access, which comes
// with an X11 server that has XTEST and XInput 2.2 and has no switch in the desktop's settings) and
// for the choices at hand.
namespace WelcomeTexts {

// The rows of the tools.
std::string trayDetail();
std::string historyDetail(const WelcomeChoices& choices, bool accessGranted);
std::string memoryDetail();
std::string converterDetail();

// The permission's row: what uses input access and where it comes from, then what Ostrel does with it.
std::string accessText(WelcomeFlow::Step step, const WelcomeChoices& choices);
std::string watchesText(const WelcomeChoices& choices);

// The line above the buttons.
std::string stateText(WelcomeFlow::Step step, const WelcomeChoices& choices);

} // namespace WelcomeTexts
} // namespace ostrel
