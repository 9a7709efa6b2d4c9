#pragma once

namespace ostrel {

// The settings window as the delegate drives it (SettingsWindowController in the program).
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    // Builds the window the first time and brings it to the front.
    virtual void show() = 0;
};

// The welcome window as the delegate drives it (WelcomeWindowController in the program).
class WelcomeWindow {
public:
    virtual ~WelcomeWindow() = default;
    // Opens it, in the waiting step when `waiting` and the permission is missing, or brings it to the front.
    virtual void show(bool waiting) = 0;
};

} // namespace ostrel
