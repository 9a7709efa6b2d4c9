#pragma once

namespace ostrel {

// Which step the welcome window shows, decided from whether input access (the permission the
// triple-Ctrl gesture and the paste keystroke need) is granted and whether the user asked for it in
// this window. A plain value; the window controller keeps one per opening.
class WelcomeFlow {
public:
    enum class Step {
        explaining, // not granted, not asked for here: the window offers to ask
        waiting,    // asked for: the window waits for the switch and offers the desktop's settings
        granted,    // granted: the window confirms it and offers to close
    };

    // A new flow, granted or explaining, not asked.
    explicit WelcomeFlow(bool granted) : step_(granted ? Step::granted : Step::explaining) {}

    Step step() const { return step_; }

    // The user asked for the permission: explaining becomes waiting; waiting and granted stay.
    void askedForPermission();

    // The permission as checked now: granted when it is, else waiting once the user has asked, else
    // explaining. So the step follows the permission both ways.
    void permissionChecked(bool granted);

    bool operator==(const WelcomeFlow&) const = default;

private:
    Step step_;
    bool asked_ = false;
};

} // namespace ostrel
