#pragma once

namespace ostrel {

// Whether the desktop starts the program when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual bool isEnabled() const = 0;

    // Asks the desktop to start the program at login, or no longer to. False when that failed; what
    // isEnabled answers then is the real state.
    virtual bool setEnabled(bool enabled) = 0;
};

} // namespace ostrel
