#pragma once

namespace ostrel {

// A key gesture watched across the desktop that runs an action given when the trigger was made.
// CommandTapMonitor (⌘, that is Ctrl, pressed alone three times) is the X11 one.
class GestureTrigger {
public:
    virtual ~GestureTrigger() = default;

    // Starts watching; call only while not installed.
    virtual void install() = 0;
    // Asks now and then whether watching is allowed, and watches anew once it is.
    virtual void waitForTrust() = 0;
    // Stops watching and waiting.
    virtual void stop() = 0;
    virtual bool isInstalled() const = 0;
};

} // namespace ostrel
