#pragma once

namespace ostrel {

// The welcome window as the delegate drives it (WelcomeWindowController in the program).
class WelcomeWindow {
public:
    virtual ~WelcomeWindow() = default;
    // Opens it, in the waiting step when `waiting` and the permission is missing, or brings it to the front.
    virtual void show(bool waiting) = 0;
};

} // namespace ostrel
