#pragma once

namespace ostrel {

// How the desktop lets the program read the clipboard.
enum class ClipboardAccess { byDefault, ask, alwaysAllow, alwaysDeny };

// Asks the desktop for the two permissions the history depends on.
class PermissionProbe {
public:
    virtual ~PermissionProbe() = default;

    // Whether the program may watch the keyboard of other applications and send keystrokes to them.
    virtual bool accessibilityTrusted() const = 0;
    virtual ClipboardAccess clipboardAccess() const = 0;
};

} // namespace ostrel
