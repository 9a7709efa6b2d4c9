#pragma once

namespace ostrel {

// The settings window as the delegate drives it (SettingsWindowController in the program).
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    // Builds the window the first time and brings it to the front.
    virtual void show() = 0;
};

} // namespace ostrel
