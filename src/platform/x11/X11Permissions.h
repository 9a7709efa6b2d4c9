#pragma once

#include "settings/PermissionProbe.h"

#include <atomic>

namespace ostrel {

// The permissions on an X11 session. Watching other applications' keys and sending keystrokes needs
// no grant there, only the XTEST extension and XInput 2.2 or later, so "trusted" means that both are
// present; under a pure Wayland session (no X display) it is false. A running server's extensions
// never change, so the first answer from the display is kept; while no display answers, each call
// asks again. Reading the clipboard is always allowed.
class X11Permissions : public PermissionProbe {
public:
    bool accessibilityTrusted() const override;
    ClipboardAccess clipboardAccess() const override { return ClipboardAccess::alwaysAllow; }

private:
    enum class Answer { unknown, trusted, untrusted };
    mutable std::atomic<Answer> answer_{Answer::unknown};
};

} // namespace ostrel
